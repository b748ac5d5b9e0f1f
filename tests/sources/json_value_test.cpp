// JSON from a machine on the network: read whole, or refused with the reason, never deeper or
// larger than the bounds.
#include "sources/json_value.h"

#include <gtest/gtest.h>

namespace norvalume::sources {
namespace {

TEST(JsonValue, ValuesAsTheyCome) {
  std::string error;
  const auto v = ParseJson(
      R"({"units": [{"id": "a1", "wu_progress": 0.25, "paused": false, "wait": null}],
          "info": {"mach_name": "rig-1"}, "n": 1, "n": 2, "ppd": 123456789012})",
      error);
  // Stops the test here on a failed parse, since the lines below dereference v.
  ASSERT_TRUE(v) << error;
  const JsonValue& unit = v->Find("units")->items.at(0);
  EXPECT_EQ(unit.TextAt("id"), "a1");
  // 0.25 has an exact binary form, so plain equality holds.
  EXPECT_EQ(unit.NumberAt("wu_progress"), 0.25);
  EXPECT_EQ(unit.Find("paused")->kind, JsonValue::Kind::kBool);
  // A key whose value is null is still found; it yields a null value.
  EXPECT_TRUE(unit.Find("wait")->IsNull());
  EXPECT_EQ(v->Find("info")->TextAt("mach_name"), "rig-1");
  EXPECT_EQ(v->NumberAt("n"), 2);  // a key given twice: the last
  // Too large for 32 bits but below 2^53, so a double holds it exactly.
  EXPECT_EQ(v->NumberAt("ppd"), 123456789012.0);
  EXPECT_EQ(ParseJson("\"ping\"", error)->text, "ping");
}

TEST(JsonValue, WhatIsRefused) {
  // why is only a piece of the expected message, searched for in error, so the wording around it
  // may change.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {std::string(kJsonDepth + 1, '[') + std::string(kJsonDepth + 1, ']'), "deeper"},
      {std::string(10000, '[') + std::string(10000, ']'), "deeper"},
      {"[1e999]", "double"},
      {"[-1e999]", "double"},
      {"[\"\xff\xfe\"]", "no JSON"},  // no UTF-8
      {"{\"a\": 1} x", "more after"},
      {"{\"a\": 1", "no JSON"},
      {"", "no JSON"},
      {"[1,]", "no JSON"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJson(c.text, error)) << c.text.substr(0, 20);
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text.substr(0, 20) << ": " << error;
  }
  std::string error;
  // Exactly kJsonDepth nested lists still parse, while one more is refused in the first case
  // above: the bound itself is allowed.
  EXPECT_TRUE(ParseJson(std::string(kJsonDepth, '[') + std::string(kJsonDepth, ']'), error))
      << error;
}

}  // namespace
}  // namespace norvalume::sources

// A Folding@home client's state through its snapshot and its updates, as its WebSocket sends
// them: units are known by their id, never by their place in the list.
#include "sources/fah_state.h"

#include <gtest/gtest.h>

namespace norvalume::sources {
namespace {

constexpr std::string_view kSnapshot =
    R"({"info": {"mach_name": "rig-1"}, "config": {}, "groups": {"": {"config": {"paused": false}}},
        "units": [{"id": "a", "eta": "1m"}, {"id": "b", "eta": "2m"}, {"id": "c"}]})";

// The ids of the units, in order.
std::string Ids(const FahState& state) {
  std::string ids;
  for (const JsonValue& u : state.Root().Find("units")->items) ids += u.TextAt("id");
  return ids;
}

TEST(FahState, UpdatesAsTheClientSendsThem) {
  const struct {
    const char* update;
    const char* ids;
    const char* check;  // "unit.key=value" of the unit at that place afterwards, or ""
  } cases[] = {
      {R"(["units", 1, "eta", "2m 56s"])", "abc", "1.eta=2m 56s"},
      {R"(["units", -1, {"id": "d"}])", "abcd", ""},
      {R"(["units", 3, {"id": "d"}])", "abcd", ""},  // the list's length appends too
      {R"(["units", -2, [{"id": "d"}, {"id": "e"}]])", "abcde", ""},
      {R"(["units", 0, null])", "bc", "0.eta=2m"},  // removed: the later ones move down
      {R"(["units", 1, null])", "ac", "1.id=c"},
      {R"(["units", 0, "eta", null])", "abc", "0.eta="},  // a key deleted
      {R"(["units", 2, {"id": "z"}])", "abz", ""},        // replaced whole
      {R"(["info", "mach_name", "rig-9"])", "abc", ""},
  };
  for (const auto& c : cases) {
    FahState state;
    std::string why;
    ASSERT_EQ(state.Apply(kSnapshot, why), FahState::Outcome::kApplied) << why;
    ASSERT_EQ(state.Apply(c.update, why), FahState::Outcome::kApplied) << c.update << ": " << why;
    EXPECT_EQ(Ids(state), c.ids) << c.update;
    const std::string check = c.check;
    if (!check.empty()) {
      const std::size_t dot = check.find('.'), eq = check.find('=');
      const JsonValue& unit =
          state.Root().Find("units")->items.at(std::stoul(check.substr(0, dot)));
      EXPECT_EQ(unit.TextAt(check.substr(dot + 1, eq - dot - 1)), check.substr(eq + 1)) << c.update;
    }
  }
  FahState state;
  std::string why;
  state.Apply(kSnapshot, why);
  state.Apply(R"(["info", "mach_name", "rig-9"])", why);
  EXPECT_EQ(state.Root().Find("info")->TextAt("mach_name"), "rig-9");
  EXPECT_EQ(state.Apply("\"ping\"", why), FahState::Outcome::kPing);
}

// What names a place the state lacks, or is no update, is refused and changes nothing.
TEST(FahState, UpdatesThatCannotApplyChangeNothing) {
  const std::string deep =
      "[\"units\", 0, \"x\", " + std::string(62, '[') + std::string(62, ']') + "]";
  const char* cases[] = {
      R"(["units", 9, "eta", "x"])",
      R"(["nothing", "x", 1])",
      R"(["units", "x", 1])",
      R"(["units", 1.5, 1])",
      R"(["units", -3, {}])",
      R"(["units", 4, {}])",
      R"(["units", -2, 5])",
      R"([1])",
      R"("pong")",
      R"(["units", 0, "eta", "x", 1])",
      R"(17)",
      deep.c_str(),
  };
  for (const char* update : cases) {
    FahState state;
    std::string why;
    state.Apply(kSnapshot, why);
    EXPECT_EQ(state.Apply(update, why), FahState::Outcome::kRefused) << update;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Ids(state), "abc") << update;
    EXPECT_EQ(state.Root().Find("units")->items[0].TextAt("eta"), "1m") << update;
  }
  FahState fresh;
  std::string why;
  EXPECT_EQ(fresh.Apply(R"(["units", -1, {"id": "a"}])", why), FahState::Outcome::kRefused);
  EXPECT_FALSE(fresh.HasSnapshot());
}

// However long a server keeps appending, the state stays within its bound.
TEST(FahState, AppendsStopAtTheLargestList) {
  FahState state;
  std::string why;
  state.Apply(R"({"units": []})", why);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < kLargestList + 5; ++i)
    if (state.Apply(R"(["units", -1, {"id": "u"}])", why) == FahState::Outcome::kRefused) ++refused;
  EXPECT_EQ(state.Root().Find("units")->items.size(), kLargestList);
  EXPECT_EQ(refused, 5u);
}

}  // namespace
}  // namespace norvalume::sources

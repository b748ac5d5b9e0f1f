// Text from outside made valid UTF-8, and fit for a terminal.
#include "core/clean_text.h"

#include <gtest/gtest.h>

namespace norvalume {
namespace {

TEST(CleanText, InvalidBytesAndControlsAreReplaced) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string in, valid, showable;
  } cases[] = {
      {"plain ASCII", "plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80"},
      {"\xFF\xFE", r + r, r + r},
      {"\xC0\xAF", r + r, r + r},                          // an overlong slash
      {"\xE0\x80\xAF", r + r + r, r + r + r},              // an overlong slash in three
      {"\xED\xA0\x80", r + r + r, r + r + r},              // a lone surrogate's bytes
      {"\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},  // past U+10FFFF
      {"cut \xE2\x98", "cut " + r + r, "cut " + r + r},
      {"\x1B]0;owned\x07\x1B[2J", "\x1B]0;owned\x07\x1B[2J", r + "]0;owned" + r + r + "[2J"},
      {"a\tb\r\nc\x7F", "a\tb\r\nc\x7F", "a b  c" + r},
      {"\xC2\x9B"
       "2J",
       "\xC2\x9B"
       "2J",
       r + "2J"},  // C1's single-byte escape, as UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.in), c.valid) << c.in;
    EXPECT_EQ(ShowableText(c.in), c.showable) << c.in;
  }
}

}  // namespace
}  // namespace norvalume

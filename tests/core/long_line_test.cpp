// A line taken in pieces gives what the whole line gives, wherever the pieces end.
#include "core/long_line.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "core/number_text.h"
#include "core/state_file.h"
#include "fake_file_system.h"

namespace norvalume {
namespace {

TEST(LongLine, AnySplitGivesTheWholeLinesRule) {
  const std::string lines[] = {
      "prog=0.625",
      "cpu=12.5",
      "x=0.75 PROG",
      "pr"
      "og",
      "cpu  =  3e2 junk",
      "=1 cpu",
      "nothing=4",
      "12.5 cpu",
      "cpu=\xe3\x81\x82",
      "\xe3\x81\x82prog=0.5",
      "prog cpu=0.25",
      "cp=u",
      "p r o g=1",
      "prog=1.5e-1x2",
      "cpu=--1",
      "prog=+.5 5",
  };
  testing::FakeFileSystem fs;
  for (const std::string& line : lines) {
    // The whole line's rule, through the forward pass: which value it sets, and to what.
    fs.files["/s"].content = line;
    const WorkUnit unset{std::monostate{}, -1.0};
    const WorkUnit whole = ReadStateFileForwards("/s", fs, unset);
    const bool progress = std::holds_alternative<double>(whole.progress);
    const bool cpuTime = !progress && whole.cpuSeconds != -1.0;
    for (std::size_t size = 1; size <= line.size(); ++size) {
      SCOPED_TRACE(line + " in pieces of " + std::to_string(size));
      LongLine pieces;
      for (std::size_t at = 0; at < line.size(); at += size)
        pieces.Add(std::string_view(line).substr(at, size));
      const LongLine::Rule rule = pieces.Finish();
      EXPECT_EQ(rule.progress, progress);
      EXPECT_EQ(!rule.progress && rule.cpuTime, cpuTime);
      const std::string_view text = rule.valueText;
      const std::size_t equals = text.find('=');
      const double value = ParseNumber(equals == text.npos ? text : text.substr(equals + 1));
      if (progress) {
        EXPECT_EQ(value, ProgressValue(whole.progress));
      } else if (cpuTime) {
        EXPECT_EQ(value, whole.cpuSeconds);
      }
    }
  }
}

// Lines of megabytes of digits, read in bounded memory, round exactly as their whole text does:
// the midpoint between two doubles, which only the far end of the line moves off.
TEST(LongLine, MegabytesOfDigitsRoundAsTheWholeText) {
  const double v = 0.631873;
  const long double middle = (static_cast<long double>(v) + std::nextafter(v, 1.0)) / 2;
  char buffer[1200];
  const auto res =
      std::to_chars(buffer, buffer + sizeof buffer, middle, std::chars_format::fixed, 1100);
  const std::string digits(buffer, res.ptr);
  const std::string zeros(3 << 20, '0');
  testing::FakeFileSystem fs;
  for (const std::string& tail : {std::string(), zeros, zeros + "1", zeros + "1" + zeros}) {
    const std::string text = digits + tail;
    fs.files["/s"].content = "cpu=5\r\nprog=" + text + "\r\n";
    double whole = 0;
    std::from_chars(text.data(), text.data() + text.size(), whole);
    const WorkUnit unit = ReadStateFile("/s", fs, WorkUnit{});
    EXPECT_EQ(ProgressValue(unit.progress), whole) << tail.size();
  }
}

}  // namespace
}  // namespace norvalume

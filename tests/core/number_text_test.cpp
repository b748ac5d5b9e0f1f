/*
 * Checks the conversions between text and numbers against tables of expected results: lenient
 * reading of a number, percentages in two patterns, the shortest text of a float, and rounding to
 * a whole number. The cases gather around the edges, such as ties, signs of zero, and values too
 * large or too small for a double.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace norvalume {
namespace {

TEST(ParseNumber, FollowsTheNumberRule) {
  // Blanks are skipped even between digits, so "36 00" is 3600, and d serves as an exponent letter
  // like e. Reading stops at the first character that does not fit, keeping what came before:
  // "1.2.3" gives 1.2 and "1e+" gives 1. Without digits, or beyond a double's range, the result is
  // 0.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.25", 0.25},
      {"36 00", 3600},
      {"\t1\t2 .5", 12.5},
      {".5", 0.5},
      {"5.", 5},
      {"-2.5", -2.5},
      {"+ 7", 7},
      {"0,5", 0},
      {"2.5E-1", 0.25},
      {"2.5d-1", 0.25},
      {"1D2", 100},
      {"1e 2", 100},
      {"12.5s", 12.5},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"1.2.3", 1.2},
      {"1e", 1},
      {"1e+", 1},
      {"e5", 0},
      {".", 0},
      {"-", 0},
      {"+-5", 0},
      {"0.5=1", 0.5},
      {"1e999", 0},
      {"-1e999", 0},
      {"1e-999", 0},
      {"007", 7},
      {"0.000000000000000000001", 1e-21},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNumber, LongDigitRunsKeepFullPrecision) {
  // 400 digits: beyond a double as a whole number, exact to the last bit with a point after ten.
  std::string digits;
  for (int i = 0; i < 40; ++i) digits += "1234567890";
  EXPECT_EQ(ParseNumber(digits), 0.0);
  const std::string fraction = digits.substr(0, 10) + "." + digits.substr(10);
  EXPECT_EQ(ParseNumber(fraction), std::strtod(fraction.c_str(), nullptr));
  // The first 1 stands at decimal place 5001, so the exponent brings it to 10 to the power 5010 -
  // 5001 = 9; neither part may be judged out of range alone.
  EXPECT_EQ(ParseNumber("0." + std::string(5000, '0') + "1e5010"), 1e9);
  // A tie that only a far digit breaks must round up.
  EXPECT_EQ(ParseNumber("9007199254740993" + std::string(900, '0') + "1e-901"), 9007199254740994.0);
}

TEST(FormatPercent, BothPatterns) {
  // The second pattern drops trailing zeros but keeps the point, hence "25.%". A negative value
  // that rounds to zero loses its sign.
  const struct {
    double value;
    const char* fixed;
    const char* upTo;
  } cases[] = {
      {0.25, "25.000%", "25.%"},         {0.123456, "12.346%", "12.346%"},
      {1, "100.000%", "100.%"},          {0, "0.000%", "0.%"},
      {0.4567, "45.670%", "45.67%"},     {0.5, "50.000%", "50.%"},
      {12.5, "1250.000%", "1250.%"},     {-0.25, "-25.000%", "-25.%"},
      {0.000004, "0.000%", "0.%"},       {0.000005, "0.001%", "0.001%"},
      {-0.000004, "0.000%", "0.%"},      {0.099999999, "10.000%", "10.%"},
      {0.1234565, "12.346%", "12.346%"}, {123456789.0, "12345678900.000%", "12345678900.%"},
      {1e-300, "0.000%", "0.%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPercent(c.value, PercentPattern::kFixed3), c.fixed) << c.value;
    EXPECT_EQ(FormatPercent(c.value, PercentPattern::kUpTo3), c.upTo) << c.value;
    EXPECT_EQ(UpTo3FromFixed3(c.fixed), c.upTo) << c.value;
  }
  const std::string huge = FormatPercent(1e300, PercentPattern::kUpTo3);
  // 1e300 is 1e302 percent: 303 digits, then the point and the percent sign.
  EXPECT_EQ(huge.size(), 303u + 2u);
  EXPECT_EQ(huge.substr(0, 2), "10");
}

TEST(ShortestText, SinglePrecision) {
  EXPECT_EQ(ShortestText(25.0f), "25");
  EXPECT_EQ(ShortestText(12.3456f), "12.3456");
  EXPECT_EQ(ShortestText(0.0f), "0");
  EXPECT_EQ(ShortestText(-0.0f), "0");
  EXPECT_EQ(ShortestText(-15.0f), "-15");
  EXPECT_EQ(ShortestText(4957.5f), "4957.5");
  EXPECT_EQ(ShortestText(40000.0f), "40000");
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const struct {
    double in, out;
  } cases[] = {{0.5, 0},    {1.5, 2},       {2.5, 2},         {-0.5, 0},
               {-1.5, -2},  {4957.5, 4958}, {10800.5, 10800}, {10801.5, 10802},
               {2.4999, 2}, {2.5001, 3},    {-2.6, -3},       {1e300, 1e300}};
  // Comparing doubles treats -0.0 and 0 as equal, so the -0.5 case accepts either sign of zero.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace norvalume

// The program's own conversions held to the C++ library's (correctly rounded, locale-free), which
// the program no longer links, over values chosen where rounding is hardest.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/exact_decimal.h"
#include "core/number_text.h"

namespace norvalume {
namespace {

template <typename Float>
std::string LibraryShortest(Float value) {
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, res.ptr);
}

// What the state file's number rule gives for a plain decimal text: the nearest double, or 0
// beyond the range of one.
double LibraryValue(const std::string& text) {
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  return res.ec == std::errc() ? value : 0.0;
}

std::vector<double> HardDoubles() {
  std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                1e23,
                                9007199254740993.0,
                                0.1,
                                0.3,
                                2.0 / 3.0,
                                5e-324,
                                1e-320,
                                0.631873,
                                21947.25,
                                1.0,
                                100.0,
                                123456789012345678.0};
  for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));  // uneven gaps
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
  }
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (int i = 0; i < 20000; ++i)
    values.push_back(fraction(random));  // progress as clients write it
  return values;
}

TEST(ExactDecimal, ShortestTextMatchesTheLibrary) {
  std::vector<double> values = HardDoubles();
  for (const double special : {std::numeric_limits<double>::infinity(), std::nan("")})
    values.insert(values.end(), {special, -special});
  for (const double v : values) {
    if (v == 0) continue;
    ASSERT_EQ(ShortestText(v), LibraryShortest(v)) << std::bit_cast<std::uint64_t>(v);
    const auto f = static_cast<float>(v);
    if (std::isfinite(f) && f != 0) {
      ASSERT_EQ(ShortestText(f), LibraryShortest(f)) << std::bit_cast<std::uint32_t>(f);
    }
  }
}

TEST(ExactDecimal, FifteenDigitsMatchTheLibrary) {
  for (const double v : HardDoubles()) {
    if (v == 0) continue;
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                   std::chars_format::scientific, 14);
    const std::string text(buffer, res.ptr);
    const exact_decimal::Digits d = exact_decimal::RoundedDigits(v, 15);
    const std::string ours = d.digits.substr(0, 1) + "." + d.digits.substr(1);
    ASSERT_EQ(text.substr(0, 16), ours) << text;
    ASSERT_EQ(std::stoi(text.substr(17)), d.exponent) << text;
  }
}

// Decimal texts at and just above the midpoints between neighbouring doubles, where a digit far
// past the 800 the reader keeps decides the rounding; texts of thousands of digits; short random
// ones across the whole range.
std::vector<std::string> HardTexts() {
  std::vector<std::string> texts;
  for (const double v : HardDoubles()) {
    const double next = std::nextafter(v, std::numeric_limits<double>::infinity());
    if (!(v > 0) || !std::isfinite(next)) continue;
    // Exact in x87's 64-bit mantissa, and written out exactly in 900 digits.
    const long double middle = (static_cast<long double>(v) + next) / 2;
    char buffer[1000];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, middle, std::chars_format::scientific, 900);
    std::string text(buffer, res.ptr);
    texts.push_back(text);
    texts.push_back(text.insert(text.find('e'), "1"));
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 200; ++i) {
    std::string t = "0.";
    for (int k = 0; k < 3000; ++k) t.push_back(static_cast<char>('0' + random() % 10));
    texts.push_back(t + "e" + std::to_string(static_cast<int>(random() % 40) - 20));
  }
  for (int i = 0; i < 20000; ++i) {
    std::string t = std::to_string(random() % 100000000000000000ull);
    t.insert(1, ".");
    texts.push_back(t + "e" + std::to_string(static_cast<int>(random() % 700) - 350));
  }
  return texts;
}

TEST(ExactDecimal, ReadingMatchesTheLibrary) {
  for (const std::string& text : HardTexts()) {
    ASSERT_EQ(ParseNumber(text), LibraryValue(text)) << text;
    const std::optional<double> strict = ReadDecimal(text);
    ASSERT_EQ(strict.value_or(0.0), LibraryValue(text)) << text;
  }
}

}  // namespace
}  // namespace norvalume

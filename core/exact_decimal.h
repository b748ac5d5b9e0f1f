#pragma once
// Exact conversions between binary floating point and decimal digits, in integer arithmetic of
// any width: correctly rounded both ways, the same on every platform and in every locale, and
// without the C++ library's formatter and parser (which would more than double a static program).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvalume::exact_decimal {

// The IEEE formats the program reads and writes.
struct Format {
  int mantissaBits;     // with the hidden bit: 53 or 24
  int lowestExponent;   // the power of two of the smallest subnormal's bit: -1074 or -149
  int highestExponent;  // the first power of two past the largest finite value: 1024 or 128
};
inline constexpr Format kDouble{53, -1074, 1024};
inline constexpr Format kFloat{24, -149, 128};

// The value digits × 10^exponent rounded to the format, a half going to the even neighbour.
// digits are decimal, may be empty (zero), may start with zeros. nullopt when the value is not
// zero but rounds to zero or beyond the largest finite value.
std::optional<double> ToBinary(std::string_view digits, std::int64_t exponent, Format format);

// A positive value in decimal: digits[0] . digits[1...] × 10^exponent, digits[0] not zero.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// The value's exact decimal expansion, trailing zeros dropped.
Digits ExactDigits(double value);

// The value rounded to significant digits (exactly that many, zeros kept), a half going to the
// even neighbour.
Digits RoundedDigits(double value, int significant);

// The fewest digits that read back as value in format; of several, the nearest to the value.
Digits ShortestDigits(double value, Format format);

}  // namespace norvalume::exact_decimal

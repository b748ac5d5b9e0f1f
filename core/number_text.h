#pragma once
// Numbers read from and written as text: the state file's number rule, the two percentage
// patterns, shortest decimal texts and half-to-even rounding.
#include <string>
#include <string_view>

namespace norvalume {

// The state file's number rule: blanks skipped anywhere, sign, digits with one period, an exponent
// with E or D; reading stops at the first character that cannot continue the number. No number, or
// one beyond the range of a double, gives 0.
double ParseNumber(std::string_view text);

enum class PercentPattern {
  kFixed3,  // "##0.000%": exactly three decimals
  kUpTo3,   // "##0.###%": up to three decimals, the point kept even with none
};

// value × 100 rounded to three decimals (a half away from zero), by the pattern, with "%".
std::string FormatPercent(double value, PercentPattern pattern);

// The shortest decimal text that reads back as value: 25, 12.3456, -15, 1e+10.
std::string ShortestText(float value);
std::string ShortestText(double value);

// Nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

}  // namespace norvalume

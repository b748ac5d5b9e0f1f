#pragma once
// Numbers read from and written as text: the state file's number rule, the two percentage
// patterns, shortest decimal texts and half-to-even rounding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvalume {

// The state file's number rule: blanks skipped anywhere, sign, digits with one period, an exponent
// with E or D; reading stops at the first character that cannot continue the number. No number, or
// one beyond the range of a double, gives 0.
double ParseNumber(std::string_view text);

// The same rule over text given in pieces, in bounded memory however long the number is.
class NumberReader {
 public:
  // A double's exact midpoints have at most 767 significant digits, so these and whether any
  // later digit is not zero decide the rounding of every decimal.
  static constexpr std::size_t kKeptDigits = 800;

  void Add(std::string_view text);
  bool Done() const { return step_ == Step::kDone; }  // nothing more can change the value
  double Value() const;                               // as ParseNumber
  std::optional<double> Exact() const;                // nullopt where Value gives 0 for range

 private:
  enum class Step { kSign, kMantissa, kExponentSign, kExponent, kDone };
  void Take(char c);
  void AddDigit(char d);

  Step step_ = Step::kSign;
  bool negative_ = false, point_ = false, anyDigit_ = false, sticky_ = false;
  bool exponentNegative_ = false;
  std::string digits_;      // significant digits, leading zeros dropped
  std::int64_t scale_ = 0;  // value = digits × 10^scale, before the exponent
  std::int64_t exponent_ = 0;
};

// A whole text that is a plain decimal number ("-12.5", "3e-4", ".5"; no blank, no plus sign),
// nullopt for anything else or a number beyond a double.
std::optional<double> ReadDecimal(std::string_view text);

enum class PercentPattern {
  kFixed3,  // "##0.000%": exactly three decimals
  kUpTo3,   // "##0.###%": up to three decimals, the point kept even with none
};

// value × 100 rounded to three decimals (a half away from zero), by the pattern, with "%".
std::string FormatPercent(double value, PercentPattern pattern);
// The kUpTo3 text of the value whose kFixed3 text is fixed: the patterns differ only in the
// fraction's trailing zeros, so one conversion serves both.
std::string UpTo3FromFixed3(std::string_view fixed);

// The shortest decimal text that reads back as value: 25, 12.3456, -15, 1e+10.
std::string ShortestText(float value);
std::string ShortestText(double value);

// value in decimal with zeros in front to at least width digits: ZeroPadded(7, 2) is "07".
std::string ZeroPadded(std::int64_t value, int width);

// Nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

}  // namespace norvalume

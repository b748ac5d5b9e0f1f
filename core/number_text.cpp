/*
 * Reads decimal text into doubles and writes numbers back as text, leaving the binary conversion
 * itself to exact_decimal. Reading runs through one state machine that takes a character at a time
 * and keeps its state between pieces; the strict reader checks the whole text first and then uses
 * the same machine. Writing takes decimal digits with an exponent and places the point by string
 * operations, so no further binary rounding comes in.
 */
#include "core/number_text.h"

#include <cmath>
#include <cstdint>

#include "core/exact_decimal.h"

namespace norvalume {
namespace {

// A carriage return is not among them, so it ends the number.
bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exponents saturate here, so however many digits follow, the sum in Exact cannot overflow through
// them.
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

// Leaves negative untouched when c is no sign, and the caller then treats c as a digit or an end.
bool TookSign(char c, bool& negative) {
  if (c != '+' && c != '-') return false;
  negative = c == '-';
  return true;
}

}  // namespace

void NumberReader::Add(std::string_view text) {
  for (const char c : text) {
    if (step_ == Step::kDone) return;
    if (IsSkipped(c)) continue;
    Take(c);
  }
}

// One step of the machine; kDone is final. "1.2.3" stops at the second point and gives 1.2, while
// "1e" has an exponent of zero and gives 1.
void NumberReader::Take(char c) {
  switch (step_) {
    case Step::kSign:
      step_ = Step::kMantissa;
      if (TookSign(c, negative_)) return;
      // The sign is optional: a first character that is none must still be read as part of the
      // mantissa.
      [[fallthrough]];
    case Step::kMantissa:
      if (IsDigit(c)) return AddDigit(c);
      if (c == '.' && !point_) {
        // An exponent letter counts only after a digit, so "e5" ends at once and reads as 0.
        point_ = true;
      } else if (anyDigit_ && (c == 'e' || c == 'E' || c == 'd' || c == 'D')) {
        step_ = Step::kExponentSign;
      } else {
        step_ = Step::kDone;
      }
      return;
    case Step::kExponentSign:
      step_ = Step::kExponent;
      if (TookSign(c, exponentNegative_)) return;
      [[fallthrough]];
    case Step::kExponent:
      if (!IsDigit(c)) {
        step_ = Step::kDone;
        return;
      }
      exponent_ = std::min(kExponentCeiling, exponent_ * 10 + (c - '0'));
      return;
    case Step::kDone:
      return;
  }
}

// Keeps value = digits × 10^scale true for each digit. "0.05" drops both zeros, counts two places
// after the point and ends as "5" with scale -2.
void NumberReader::AddDigit(char d) {
  anyDigit_ = true;
  if (digits_.empty() && d == '0') {
    if (point_) --scale_;
    return;
  }
  if (digits_.size() < kKeptDigits) {
    digits_.push_back(d);
    if (point_) --scale_;
    return;
  }
  // A dropped digit before the point still makes the number ten times larger; one after it changes
  // only sticky_.
  if (!point_) ++scale_;
  sticky_ = sticky_ || d != '0';
}

double NumberReader::Value() const {
  return Exact().value_or(0.0);
}

std::optional<double> NumberReader::Exact() const {
  // Only zeros or no digits at all: this is zero whatever the exponent, and without a minus sign.
  if (digits_.empty()) return 0.0;
  std::string digits = digits_;
  std::int64_t scale = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
  if (sticky_) {
    // Past the kept digits only whether one is not zero counts: it breaks a tie upwards.
    digits.push_back('1');
    // The extra digit makes the digit string one place longer, so the scale drops by one to keep
    // the magnitude.
    --scale;
  }
  const std::optional<double> value =
      exact_decimal::ToBinary(digits, scale, exact_decimal::kDouble);
  if (!value) return std::nullopt;
  return negative_ ? -*value : *value;
}

double ParseNumber(std::string_view text) {
  NumberReader reader;
  reader.Add(text);
  return reader.Value();
}

std::optional<double> ReadDecimal(std::string_view text) {
  // Checked here, read by the number rule: what passes holds no blank and no D.
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > from;
  };
  bool any = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    // digits() must run first, since it moves i past the fraction; the other order would skip it
    // once the whole part had digits.
    any = digits() || any;
  }
  if (!any) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  NumberReader reader;
  reader.Add(text);
  return reader.Exact();
}

// Only zeros after a point go: "12.500%" becomes "12.5%" and "12.000%" becomes "12.%", as the loop
// stops at the point.
std::string UpTo3FromFixed3(std::string_view fixed) {
  std::string text(fixed.substr(0, fixed.size() - 1));  // without "%"
  while (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos)
    text.pop_back();
  return text + "%";
}

std::string FormatPercent(double value, PercentPattern pattern) {
  if (!std::isfinite(value)) value = 0.0;
  // Fifteen significant digits, as the value is shown elsewhere, then a decimal shift for ×100.
  const bool negative = std::signbit(value);
  // Rounding to fifteen digits first hides the binary error: 0.123455 gives 12.3455 exactly, and
  // its half then goes up to "12.346%".
  const exact_decimal::Digits rounded = exact_decimal::RoundedDigits(value, 15);
  const std::string& digits = rounded.digits;
  const int exp10 = rounded.exponent;
  // Multiplying by 100 moves the point two places, and an exponent of 0 already means one digit
  // before it. For 0.12345 the exponent is -1, so two digits stand before the point: 12.345.
  const long intDigits = static_cast<long>(exp10) + 3;  // digits before the point after × 100

  std::string whole;
  std::string fraction;
  if (intDigits <= 0) {
    whole = "0";
    fraction.assign(static_cast<std::size_t>(-intDigits), '0');
    fraction += digits;
  } else if (intDigits >= static_cast<long>(digits.size())) {
    whole = digits + std::string(static_cast<std::size_t>(intDigits) - digits.size(), '0');
  } else {
    whole = digits.substr(0, static_cast<std::size_t>(intDigits));
    fraction = digits.substr(static_cast<std::size_t>(intDigits));
  }
  if (fraction.size() > 3) {
    const bool up = fraction[3] >= '5';
    fraction.resize(3);
    if (up) {
      // The carry may run through the point, so both parts are joined. For 0.999999, "99" and
      // "999" become "00000", a 1 goes in front, and the last three digits are split off again:
      // "100.000%".
      std::string all = whole + fraction;
      std::size_t k = all.size();
      while (k > 0 && all[k - 1] == '9') all[--k] = '0';
      if (k == 0) {
        all.insert(all.begin(), '1');
      } else {
        ++all[k - 1];
      }
      whole = all.substr(0, all.size() - 3);
      fraction = all.substr(all.size() - 3);
    }
  }
  const std::size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
  if (pattern == PercentPattern::kFixed3) {
    fraction.resize(3, '0');
  } else {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  // Judged after rounding, so -0.000001 gives "0.000%" and not a negative zero.
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + "." + fraction + "%";
}

namespace {

// As the C++ library writes a value by default: the shorter of the fixed and the scientific
// form of the fewest digits that read back, the fixed one when they are as long.
std::string Shortest(double value, exact_decimal::Format format) {
  if (value == 0) return "0";  // also for a negative zero
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  const exact_decimal::Digits d = exact_decimal::ShortestDigits(value, format);
  const std::string& s = d.digits;
  const int n = static_cast<int>(s.size());
  std::string fixed;
  // For the float 1073741824 the shortest digits are "10737418" with exponent 9; padding those
  // with zeros would write 1073741800.
  if (d.exponent >= n - 1) {
    // A whole number: of the texts as short, the library writes the one equal to the value.
    const exact_decimal::Digits whole = exact_decimal::ExactDigits(value);
    fixed = whole.digits +
            std::string(static_cast<std::size_t>(whole.exponent) + 1 - whole.digits.size(), '0');
  } else if (d.exponent >= 0) {
    fixed = s.substr(0, static_cast<std::size_t>(d.exponent) + 1) + "." +
            s.substr(static_cast<std::size_t>(d.exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + s;
  }
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  std::string scientific = s.substr(0, 1);
  if (n > 1) scientific.append(".").append(s, 1);
  scientific.append(d.exponent < 0 ? "e-" : "e+");
  // The exponent has at least two digits, as in "1e+05".
  if (magnitude < 10) scientific.push_back('0');
  scientific.append(std::to_string(magnitude));
  // A tie keeps the fixed form: 0.001 and "1e-03" are both five characters long.
  std::string text = scientific.size() < fixed.size() ? scientific : fixed;
  if (value < 0) text.insert(text.begin(), '-');
  return text;
}

}  // namespace

std::string ShortestText(float value) {
  return Shortest(value, exact_decimal::kFloat);
}
std::string ShortestText(double value) {
  return Shortest(value, exact_decimal::kDouble);
}

// The minus sign does not count towards width: ZeroPadded(-7, 2) is "-07".
std::string ZeroPadded(std::int64_t value, int width) {
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// Does not depend on the floating-point rounding mode. 2.5 gives 2 and 3.5 gives 4; for -2.5 the
// floor is -3, which is odd, so the result is -2. NaN and infinities come back unchanged.
double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double diff = value - below;
  if (diff > 0.5) return below + 1.0;
  if (diff == 0.5) return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
  return below;
}

}  // namespace norvalume

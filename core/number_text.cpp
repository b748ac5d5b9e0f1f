#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace norvalume {
namespace {

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// More significant digits than any double needs to round correctly; the rest only count as a
// sticky non-zero digit, so a number of any length takes bounded memory.
constexpr std::size_t kKeptDigits = 800;
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

struct Mantissa {
  std::string digits;         // significant digits, leading zeros dropped
  std::int64_t exponent = 0;  // value = digits × 10^exponent
  bool sticky = false;        // a dropped digit was not zero
  bool any = false;           // at least one digit was read

  void AddInteger(char d) {
    any = true;
    if (digits.empty() && d == '0') return;
    if (digits.size() < kKeptDigits) {
      digits.push_back(d);
    } else {
      ++exponent;
      sticky = sticky || d != '0';
    }
  }
  void AddFraction(char d) {
    any = true;
    if (digits.empty() && d == '0') {
      --exponent;
    } else if (digits.size() < kKeptDigits) {
      digits.push_back(d);
      --exponent;
    } else {
      sticky = sticky || d != '0';
    }
  }
};

}  // namespace

double ParseNumber(std::string_view text) {
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < text.size() && IsSkipped(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  Mantissa m;
  bool point = false;
  for (;; ++i) {
    skip();
    if (i >= text.size()) break;
    const char c = text[i];
    if (IsDigit(c)) {
      point ? m.AddFraction(c) : m.AddInteger(c);
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  std::int64_t exponent = 0;
  if (m.any && i < text.size() &&
      (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    ++i;
    skip();
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    for (;; ++i) {
      skip();
      if (i >= text.size() || !IsDigit(text[i])) break;
      exponent = std::min(kExponentCeiling, exponent * 10 + (text[i] - '0'));
    }
    if (expNegative) exponent = -exponent;
  }
  if (m.digits.empty()) return 0.0;
  if (m.sticky) {
    m.digits.push_back('1');
    --m.exponent;
  }
  const std::int64_t e = m.exponent + exponent;
  if (e > 100'000 || e < -100'000) return 0.0;  // far beyond a double either way
  std::string normal = m.digits;
  normal.push_back('e');
  normal.append(std::to_string(e));
  double value = 0.0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

std::string FormatPercent(double value, PercentPattern pattern) {
  if (!std::isfinite(value)) value = 0.0;
  // Fifteen significant digits, as the value is shown elsewhere, then a decimal shift for ×100.
  char buffer[64];
  const auto res =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view sci(buffer, static_cast<std::size_t>(res.ptr - buffer));
  const bool negative = sci.front() == '-';
  const std::size_t epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos)) {
    if (IsDigit(c)) digits.push_back(c);
  }
  int exp10 = 0;
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exp10);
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
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + "." + fraction + "%";
}

namespace {
template <typename Float>
std::string Shortest(Float value) {
  if (value == 0) return "0";  // also for a negative zero
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, res.ptr);
}
}  // namespace

std::string ShortestText(float value) {
  return Shortest(value);
}
std::string ShortestText(double value) {
  return Shortest(value);
}

double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double diff = value - below;
  if (diff > 0.5) return below + 1.0;
  if (diff == 0.5) return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
  return below;
}

}  // namespace norvalume

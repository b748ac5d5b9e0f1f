/*
 * Turns the text of a setting into a whole number in three steps: the form is checked character by
 * character, the value is read and rounded as a double, and the range is checked last.
 */
#include "settings/conversions.h"

#include <limits>
#include <string>

#include "core/number_text.h"

namespace norvalume {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::optional<double> ToWhole(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  bool point = false;
  bool digit = false;
  for (char c : body) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Stops an empty text, a lone sign and a lone point, so text.front() below has a character to
  // read.
  if (!digit) return std::nullopt;
  // ReadDecimal takes no plus sign.
  const std::optional<double> value = ReadDecimal(text.front() == '+' ? text.substr(1) : text);
  if (!value) return std::nullopt;
  return RoundHalfEven(*value);
}

template <typename Int>
std::optional<Int> ToInteger(std::string_view text) {
  // The range is tested on the rounded value and before the cast, which is undefined for a double
  // out of range: for 16 bits "32767.4" gives 32767, but "32767.5" rounds to 32768 and gives
  // nullopt.
  const std::optional<double> whole = ToWhole(text);
  if (!whole || *whole < std::numeric_limits<Int>::min() ||
      *whole > std::numeric_limits<Int>::max()) {
    return std::nullopt;
  }
  return static_cast<Int>(*whole);
}

}  // namespace

std::optional<std::int16_t> ToInteger16(std::string_view text) {
  return ToInteger<std::int16_t>(text);
}
std::optional<std::int32_t> ToInteger32(std::string_view text) {
  return ToInteger<std::int32_t>(text);
}

}  // namespace norvalume

#pragma once
// Text-to-integer conversions of the settings: a decimal number with an optional sign and fraction,
// blanks around it allowed, the fraction rounded to the nearest whole number (a half to the even).
#include <cstdint>
#include <optional>
#include <string_view>

namespace norvalume {

// nullopt when text is no such number or its rounded value lies outside -32768 … 32767.
std::optional<std::int16_t> ToInteger16(std::string_view text);
// nullopt when text is no such number or its rounded value lies outside the signed 32-bit range.
std::optional<std::int32_t> ToInteger32(std::string_view text);

}  // namespace norvalume

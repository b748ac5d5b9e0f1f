#pragma once
// Calendar arithmetic on local wall-clock dates and the finish-time pattern "yyyy/mm/dd hh:mm".
#include <cstdint>
#include <optional>
#include <string>

#include "system/file_system.h"

namespace norvalume {

using system::LocalDateTime;

// The wall-clock date and time seconds later (earlier when negative); no time-zone rules apply.
LocalDateTime AddSeconds(const LocalDateTime& when, std::int64_t seconds);

// "yyyy/mm/dd hh:mm", always with "/" and ":"; nullopt outside the years 100 … 9999.
std::optional<std::string> FormatFinishTime(const LocalDateTime& when);

}  // namespace norvalume

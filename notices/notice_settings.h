#pragma once
// The [NOTIFY] section of the settings file: which events are said, and how long a task may stand
// still before it is called stalled. The exit's save never writes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notices/event_rules.h"

namespace norvalume::notices {

inline constexpr std::string_view kNoticeSection = "NOTIFY";
inline constexpr std::int32_t kDefaultStallMinutes = 30;

// "EVENTS": words split by commas, any case; unknown words go to ignored, as written. An empty
// value says nothing; a missing one says finished, failed and late.
EventKinds ParseEvents(std::string_view text, std::vector<std::string>& ignored);

// The section of the settings file at path. STALL_MINUTES missing or not a whole number from 1 on:
// 30.
NoticeSettings LoadNoticeSettings(const std::string& path, std::vector<std::string>& ignored);

}  // namespace norvalume::notices

#pragma once
// The client's state file: reading the progress and CPU time, and the finish estimate.
#include <string>
#include <string_view>
#include <vector>

#include "core/status_record.h"
#include "platform/file_system.h"

namespace norvalume {

inline constexpr std::string_view kCantCalculation = "Can't calculation";

// The pieces of text between delimiters, empty ones kept: d delimiters give d + 1 pieces.
std::vector<std::string> SplitString(std::string_view text, char delimiter);

// Brings m_nmProgress and m_nmCPUTime up to date from the file at m_stStateFileName. No ordinary
// file there: progress the integer 0 and CPU time 0. A file that cannot be read to its end leaves
// both fields as they were.
void ReadStateFile(StatusRecord& record, platform::FileSystem& files);

// The finish time as "yyyy/mm/dd hh:mm": the state file's time plus the CPU seconds still to go,
// or "Can't calculation" when there is nothing to go on or the result cannot be shown.
std::string RestTime(const StatusRecord& record, platform::FileSystem& files);

}  // namespace norvalume

#pragma once
// The client's state file: reading the progress and CPU time, and the finish estimate.
#include <string>
#include <string_view>
#include <vector>

#include "core/work_unit.h"
#include "platform/file_system.h"

namespace norvalume {

inline constexpr std::string_view kCantCalculation = "Can't calculation";

// The pieces of text between delimiters, empty ones kept: d delimiters give d + 1 pieces.
std::vector<std::string> SplitString(std::string_view text, char delimiter);

// The work unit after reading the state file at path, given what was known before. No ordinary
// file there: progress the integer 0 and CPU time 0. A file that cannot be read to its end changes
// nothing; a kind of line the file lacks keeps its value.
WorkUnit ReadStateFile(const std::string& path, platform::FileSystem& files, WorkUnit unit);

// The finish time as "yyyy/mm/dd hh:mm": the state file's modification time plus the CPU seconds
// still to go, or "Can't calculation" when there is nothing to go on or the result cannot be shown.
std::string FinishTimeText(const WorkUnit& unit, const std::string& statePath,
                           platform::FileSystem& files);

}  // namespace norvalume

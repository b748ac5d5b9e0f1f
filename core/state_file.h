#pragma once
// The client's state file: reading the progress and CPU time, and the finish estimate.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/work_unit.h"
#include "system/file_system.h"

namespace norvalume {

// The pieces of text between delimiters, empty ones kept: d delimiters give d + 1 pieces.
std::vector<std::string> SplitString(std::string_view text, char delimiter);

// The work unit after reading the state file at path, given what was known before. No ordinary
// file there: progress the integer 0 and CPU time 0. A file that cannot be read to its end changes
// nothing; a kind of line the file lacks keeps its value.
// The file is read from its end where it can be: its last tailBlock bytes, doubled a few times
// while a kind of line is missing, then forwards; both give the same result.
inline constexpr std::size_t kTailBlock = 1024;
WorkUnit ReadStateFile(const std::string& path, system::FileSystem& files, WorkUnit unit,
                       std::size_t tailBlock = kTailBlock);
// One refresh's reading: the work unit as ReadStateFile gives it, whether an ordinary file was
// there, and the local time of its last write as the read saw it (nullopt when unknown).
// Why a state file could not be read.
enum class StateFileFailure { kNone, kNoSuchFile, kFolder, kCannotOpen, kUnexaminable };

struct StateFileReading {
  WorkUnit unit;
  bool ordinaryFile = false;
  std::optional<LocalDateTime> written;
  StateFileFailure failure = StateFileFailure::kNone;
};
StateFileReading ReadStateFileOnce(const std::string& path, system::FileSystem& files,
                                   WorkUnit unit, std::size_t tailBlock = kTailBlock);
// The same, always read forwards from the start: the reference the other is held to.
WorkUnit ReadStateFileForwards(const std::string& path, system::FileSystem& files, WorkUnit unit);

// The finish time as "yyyy/mm/dd hh:mm": the state file's modification time plus the CPU seconds
// still to go, or the text Text::kCannotCalculate when there is nothing to go on or the result
// cannot be shown.
std::string FinishTimeText(const WorkUnit& unit, const std::string& statePath,
                           system::FileSystem& files);
// The same from the time of the state file's last write.
std::string FinishTimeText(const WorkUnit& unit, const std::optional<LocalDateTime>& written);

}  // namespace norvalume

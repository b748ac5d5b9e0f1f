#pragma once
// What the strip, the tip and the command show for the tasks of BOINC clients: the task they
// follow, and its texts by the classic number and date rules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/source.h"
#include "system/file_system.h"

namespace norvalume::sources {

// The task followed: of the running tasks the one with the least time remaining (ties: the larger
// fraction done, then the name); if none runs, the suspended task furthest along; else nullopt.
std::optional<std::size_t> ChosenTask(const std::vector<Task>& tasks);

// The tasks whose project URL or name holds filter, ignoring ASCII case; "" keeps all.
std::vector<Task> TasksOfProject(std::vector<Task> tasks, std::string_view filter);

// The reading for what the hosts said, at the local time now (utcNow: the same moment in seconds
// since 1970, UTC, for when hosts last answered; 0 leaves that out).
Reading ComposeWatchReading(WatchStatus status, const system::LocalDateTime& now,
                            std::int64_t utcNow = 0);

// How many of the host's tasks stand in each state, indexed by TaskState.
using TaskCounts = std::array<std::size_t, kTaskStates>;
TaskCounts TasksByState(const std::vector<Task>& tasks, const HostCondition& host);

// A host as the user knows it: its own name with its address and port ("rig-2 (10.0.0.5:31416)"),
// or the address and port alone while its name is unknown or the same.
std::string HostName(const HostCondition& host);

// "2026-12-30T19:27:40Z" for seconds since 1970.
std::string IsoUtc(std::int64_t seconds);

}  // namespace norvalume::sources

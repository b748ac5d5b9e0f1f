#pragma once
// The wall clock, and deadlines on the steady one.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "system/file_system.h"

namespace norvalume::system {

// The local date and time now, as the local clock shows it, to the second.
LocalDateTime LocalNow();
// Seconds since 1970 (UTC) now.
std::int64_t UnixNow();

using Deadline = std::chrono::steady_clock::time_point;

// Milliseconds left until the deadline, 0 once it has passed; for the system's waits.
inline int MillisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

}  // namespace norvalume::system

#pragma once
// The wall clock.
#include <cstdint>

#include "platform/file_system.h"

namespace norvalume::platform {

// The local date and time now, as the local clock shows it, to the second.
LocalDateTime LocalNow();
// Seconds since 1970 (UTC) now.
std::int64_t UnixNow();

}  // namespace norvalume::platform

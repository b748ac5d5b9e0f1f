// The wall clock on POSIX.
#include <ctime>

#include "system/clock.h"

namespace norvalume::system {

LocalDateTime LocalNow() {
  const time_t t = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0, so 125 and 0 become January 2025; the day already
  // starts at 1.
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::int64_t UnixNow() {
  return static_cast<std::int64_t>(::time(nullptr));
}

}  // namespace norvalume::system

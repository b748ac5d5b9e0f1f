// The debug log on POSIX: standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "system/debug_log.h"

namespace norvalume::system {

void LogDebug(std::string_view message) {
  std::fprintf(stderr, "norvalume: %.*s\n", static_cast<int>(message.size()), message.data());
}

void LogSystemError(std::string_view message) {
  const int error = errno;
  LogDebug(std::string(message) + ": " + std::strerror(error));
}

}  // namespace norvalume::system

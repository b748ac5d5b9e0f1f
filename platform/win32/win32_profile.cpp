// Profile files through Windows' own private-profile functions.
#include <windows.h>

#include "platform/debug_log.h"
#include "platform/profile.h"

namespace norvalume::platform {

std::string ProfileRead(const std::string& section, const std::string& key,
                        const std::string& file) {
  char buffer[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
  return std::string(buffer);
}

bool ProfileWrite(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& file) {
  // A line break inside the value would smuggle new lines, and so new keys, into the file.
  if (value.find_first_of("\r\n") != std::string::npos) {
    LogDebug(key + " cannot be written to " + file + ": its value holds a line break");
    return false;
  }
  if (WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0)
    return true;
  LogSystemError("writing " + key + " to " + file);
  return false;
}

bool ProfileWriteAll(const std::string& section, const ProfileEntries& entries,
                     const std::string& file) {
  // Windows' own function writes key by key; each write is whole, the set of them is not.
  bool all = true;
  for (const auto& [key, value] : entries) all = ProfileWrite(section, key, value, file) && all;
  return all;
}

}  // namespace norvalume::platform

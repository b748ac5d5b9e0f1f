#pragma once
// The [BOINC] section of the settings file, which the exit's save never touches.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/boinc_source.h"
#include "system/file_system.h"

namespace norvalume::sources {

inline constexpr std::string_view kBoincSection = "BOINC";
inline constexpr int kDefaultRpcPort = 31416;

// "HOSTS": host[:port] entries split by commas ("[::1]:31418" for an IPv6 address with a port);
// an entry that is no host or has no valid port goes to rejected, as written.
std::vector<HostAddress> ParseHosts(std::string_view text, std::vector<std::string>& rejected);

// The first line of a password file, without a byte-order mark or blanks around it; "" when it
// cannot be read.
std::string ReadPasswordFile(const std::string& path, system::FileSystem& files);

// A password file read again whenever it changed (its size or time of writing), so that a client
// restarted with a new password is asked with the new one.
class PasswordFile {
 public:
  PasswordFile(std::string path, system::FileSystem& files)
      : path_(std::move(path)), files_(files) {}
  // The password as the file holds it now; "" when it cannot be read.
  std::string Current();

 private:
  std::string path_;
  system::FileSystem& files_;
  std::optional<system::FileStamp> read_;  // the file's state when password_ was read
  std::string password_;
};

// The section of the settings file at path: nullopt when HOSTS is missing or empty (the classic
// state file is watched then), or longer than can be read (hostsTooLong, when given, says so).
// PASSWORD_FILE missing: the local client's own, when readable.
std::optional<BoincSettings> LoadBoincSettings(const std::string& path, system::FileSystem& files,
                                               std::vector<std::string>& rejected,
                                               bool* hostsTooLong = nullptr);

}  // namespace norvalume::sources

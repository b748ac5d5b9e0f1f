#pragma once
// Folders a program may keep its own files in without anyone else steering them.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace norvalume::system::posix {

// A folder this user owns and nobody else may write into.
inline bool IsPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// The folder path is in: "." for a bare name, "/" for a name at the root.
inline std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// $XDG_STATE_HOME/norvalume, else ~/.local/state/norvalume, the missing folders made for this user
// alone if make; "" when there is none, or it is not the user's own.
inline std::string PrivateStateFolder(bool make) {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    base = state;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    base = std::string(home) + "/.local/state";
  else
    return {};
  const std::string folder = base + "/norvalume";
  for (std::size_t slash = folder.find('/', 1); make; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !IsPrivateFolder(st)) return {};
  return folder;
}

// The names in the open folder dirFd, "." and ".." included; none when it cannot be listed.
inline std::vector<std::string> FolderEntries(int dirFd) {
  std::vector<std::string> names;
  const int listed = ::dup(dirFd);  // closedir closes its own descriptor, not the caller's
  DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
  if (listing == nullptr) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

}  // namespace norvalume::system::posix

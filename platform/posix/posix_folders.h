#pragma once
// Folders a program may keep its own files in without anyone else steering them.
#include <sys/stat.h>
#include <unistd.h>

namespace norvalume::platform::posix {

// A folder this user owns and nobody else may write into.
inline bool IsPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

}  // namespace norvalume::platform::posix

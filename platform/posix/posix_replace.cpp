#include "platform/posix/posix_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/debug_log.h"
#include "platform/posix/posix_fd.h"

namespace norvalume::platform::posix {
namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

// Logs what failed with the reason, and gives false.
bool Failed(const std::string& what) {
  LogSystemError(what);
  return false;
}

// Writes text over the file itself, as Windows does: for a file the user may write in a folder
// where no temporary file can be made. The room is claimed first, so that a full disk fails
// before anything is overwritten. Keeps the file's hard links and extended attributes.
bool OverwriteFile(const std::string& target, const std::string& text) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return Failed("opening " + target + " to write it in place");
  const auto size = static_cast<off_t>(text.size());
  if (const int error = ::posix_fallocate(fd.Get(), 0, size); error != 0) {
    errno = error;
    return Failed("making room in " + target);
  }
  bool ok = WriteAll(fd.Get(), text) || Failed("writing " + target + " in place");
  ok = ok && (::ftruncate(fd.Get(), size) == 0 || Failed("cutting " + target + " to its length"));
  ok = ok && (::fsync(fd.Get()) == 0 || Failed("writing " + target + " to disk"));
  return (fd.Close() || Failed("closing " + target)) && ok;
}

}  // namespace

bool ReplaceFile(const std::string& target, const std::string& text, const struct stat* old) {
  const std::size_t slash = target.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     "." + base + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) {
      LogSystemError("no temporary file beside " + target + ", writing it in place");
      return OverwriteFile(target, text);
    }
    return Failed("making a temporary file beside " + target);
  }
  bool ok = WriteAll(fd.Get(), text) || Failed("writing " + temp);
  if (ok && old != nullptr) {
    if (::fchown(fd.Get(), old->st_uid, old->st_gid) != 0) {
      // Not permitted for other users' files; the permissions below are what matter.
    }
  }
  ok = ok && (::fchmod(fd.Get(), old != nullptr ? (old->st_mode & 07777) : NewFileMode()) == 0 ||
              Failed("setting the permissions of " + temp));
  ok = ok && (::fsync(fd.Get()) == 0 || Failed("writing " + temp + " to disk"));
  ok = (fd.Close() || Failed("closing " + temp)) && ok;
  ok = ok && (::rename(temp.c_str(), target.c_str()) == 0 ||
              Failed("replacing " + target + " by " + temp));
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(dir);
  return true;
}

}  // namespace norvalume::platform::posix

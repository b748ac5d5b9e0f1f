// Profile files on POSIX, on top of the INI rules in profile_text. A write never leaves a
// truncated file behind: the new text goes into a temporary file beside the target, which is then
// renamed over it, keeping the target's permissions; a symbolic link stays a link, and is followed
// only where nobody else could have planted it. Where the
// folder allows no temporary file but the file may be written, it is written in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "system/debug_log.h"
#include "system/posix/posix_fd.h"
#include "system/posix/posix_folders.h"
#include "system/posix/posix_replace.h"
#include "system/profile.h"
#include "system/profile_encoding.h"
#include "system/profile_text.h"

namespace norvalume::system {
namespace {

constexpr std::size_t kMaxValueBytes = PATH_MAX - 1;  // a path of any length the system takes
constexpr int kMaxLinkDepth = 40;

enum class ReadResult { kOk, kMissing, kFailed };

// path opened for reading, with its st, when it is an ordinary file; invalid otherwise (result
// says why).
posix::UniqueFd OpenOrdinaryFile(const std::string& path, ReadResult& result, struct stat& st) {
  posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  result = ReadResult::kFailed;
  if (!fd.Valid()) {
    if (errno == ENOENT)
      result = ReadResult::kMissing;
    else
      LogSystemError("opening " + path);
  } else if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    LogDebug(path + " is not an ordinary file");
    fd = posix::UniqueFd();
  } else {
    result = ReadResult::kOk;
  }
  return fd;
}

// Decodes what is left of fd, a file of size bytes, as a profile file's text (file.encoding says
// which it was); false on a read error.
bool ReadWhole(int fd, off_t size, ProfileFileText& file) {
  std::string text;
  // Read into room of the file's size: growing by doubling would hold two copies for a moment.
  constexpr off_t kLargestReserve = off_t{256} << 20;
  // The room to spare lets a save's edits of it stay where they are.
  text.reserve(static_cast<std::size_t>(std::min(size, kLargestReserve)) + 4096);
  if (!posix::ReadAll(fd, text)) return false;
  file = DecodeProfileFile(std::move(text));
  return true;
}

// The file a save is to replace, opened once without following a link: read through this
// descriptor, and written through it where it is written in place, so that nobody can swap
// another file in between. Opened for writing too where the user may write it.
ReadResult OpenForSave(const std::string& path, posix::UniqueFd& fd, struct stat& st) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  fd = posix::UniqueFd(::open(path.c_str(), O_RDWR | flags));
  if (!fd.Valid() && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
    fd = posix::UniqueFd(::open(path.c_str(), O_RDONLY | flags));
  if (!fd.Valid()) {
    if (errno == ENOENT) return ReadResult::kMissing;
    if (errno == ELOOP)
      LogDebug(path + " became a link while it was being saved: nothing written");
    else
      LogSystemError("opening " + path);
    return ReadResult::kFailed;
  }
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    LogDebug(path + " is not an ordinary file");
    return ReadResult::kFailed;
  }
  return ReadResult::kOk;
}

// key's value in section of path (nullopt when missing), read a piece at a time and left once the
// answer is known: a large file costs neither its size in memory nor a read to its end.
ReadResult LookUp(const std::string& path, std::string_view section, std::string_view key,
                  std::optional<std::string>& value) {
  ReadResult result;
  struct stat st {};
  const posix::UniqueFd fd = OpenOrdinaryFile(path, result, st);
  if (result != ReadResult::kOk) return result;
  ProfileLineLookup lookup(section, key);
  std::string line;  // the part of a line that earlier pieces held
  bool more = true;
  bool first = true;
  char buffer[64 * 1024];
  while (more) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogSystemError("reading " + path);
      return ReadResult::kFailed;
    }
    std::string_view piece(buffer, static_cast<std::size_t>(n));
    if (first && StartsAsUtf16(piece)) {  // rare and small: decoded whole
      std::string bytes(piece);
      if (!posix::ReadAll(fd.Get(), bytes)) {
        LogSystemError("reading " + path);
        return ReadResult::kFailed;
      }
      value = ProfileTextFind(DecodeProfileFile(std::move(bytes)).text, section, key);
      return ReadResult::kOk;
    }
    first = false;  // an ordinary file's first read gives at least its first two bytes
    if (n == 0) {
      if (!line.empty()) lookup.Take(line);
      break;
    }
    while (more) {
      std::size_t end = 0;  // find_first_of would look each byte up in the set, far slower
      while (end < piece.size() && piece[end] != '\r' && piece[end] != '\n') ++end;
      if (end == piece.size()) {
        line.append(piece);
        break;
      }
      if (line.empty()) {
        more = lookup.Take(piece.substr(0, end));
      } else {
        line.append(piece.substr(0, end));
        more = lookup.Take(line);
        line.clear();
      }
      piece.remove_prefix(end + 1);
    }
  }
  value = lookup.Found();
  return ReadResult::kOk;
}

bool OursOrRoots(uid_t owner) {
  return owner == ::getuid() || owner == 0;
}

// Whether a link at path may be followed: nobody but the user (or root) could have made it point
// elsewhere. The link and its folder are the user's or root's, and no one else may write the
// folder (a group of the user's own, as user private groups give, may).
bool TrustedLink(const std::string& path, const struct stat& link) {
  struct stat dir {};
  if (::stat(posix::FolderOf(path).c_str(), &dir) != 0) return false;
  const bool othersWrite =
      (dir.st_mode & S_IWOTH) != 0 || ((dir.st_mode & S_IWGRP) != 0 && dir.st_gid != ::getgid());
  return OursOrRoots(link.st_uid) && OursOrRoots(dir.st_uid) && !othersWrite;
}

// The file a write must replace: path itself, or the end of its chain of symbolic links. False,
// logged, for a link that someone else could have planted or turned.
bool ResolveLinks(std::string path, std::string& target) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    if (!TrustedLink(path, st)) {
      LogDebug(path +
               " is a link that others could have made or changed: not followed, nothing "
               "written");
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) return false;
    link.resize(static_cast<std::size_t>(n));
    if (link.front() != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    }
    path = link;
  }
  return false;
}

}  // namespace

std::string ProfileRead(const std::string& section, const std::string& key, const std::string& file,
                        const std::string& fallback) {
  std::optional<std::string> value;
  if (LookUp(file, section, key, value) != ReadResult::kOk || !value) return fallback;
  if (value->size() > kMaxValueBytes) value->resize(kMaxValueBytes);
  return std::move(*value);
}

std::optional<std::string> ProfileReadWhole(const std::string& section, const std::string& key,
                                            const std::string& file) {
  std::optional<std::string> value;
  if (LookUp(file, section, key, value) != ReadResult::kOk || !value) return std::string();
  if (value->size() > kLongestWholeValue) return std::nullopt;
  return value;
}

std::size_t ProfileValueLimit() {
  return kMaxValueBytes;
}

bool ProfileValueFits(const std::string& section, const std::string& key, const std::string& file) {
  std::optional<std::string> value;
  if (LookUp(file, section, key, value) != ReadResult::kOk || !value) return true;
  return value->size() <= kMaxValueBytes;
}

bool ProfileWrite(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& file) {
  return ProfileWriteAll(section, {{key, value}}, file);
}

bool ProfileWriteAll(const std::string& section, const ProfileEntries& entries,
                     const std::string& file) {
  std::string target;
  if (file.empty() || !ResolveLinks(file, target)) return false;
  posix::OpenedTarget old;
  posix::UniqueFd fd;
  const ReadResult read = OpenForSave(target, fd, old.st);
  if (read == ReadResult::kFailed) return false;
  const bool exists = read == ReadResult::kOk;
  ProfileFileText current;
  if (exists && !ReadWhole(fd.Get(), old.st.st_size, current)) {
    LogSystemError("reading " + target);
    return false;
  }
  old.fd = fd.Get();
  // A file without any write permission is read-only, also for a superuser.
  if (exists &&
      ((old.st.st_mode & 0222) == 0 || (::fcntl(fd.Get(), F_GETFL) & O_ACCMODE) != O_RDWR)) {
    LogDebug(target + " is read-only: nothing written");
    return false;
  }
  // Edited where it lies: a settings file may be large.
  std::string& text = current.text;
  bool all = true, changed = false;
  for (const auto& [key, value] : entries) {
    const ProfileEdit edit = ProfileTextEdit(text, section, key, value);
    if (edit == ProfileEdit::kRefused) {
      LogDebug(key + " cannot be written to " + file + ": its value holds a line break");
      all = false;  // the other keys are still saved
    }
    changed = changed || edit == ProfileEdit::kChanged;
  }
  if (exists && !changed) return all;
  const posix::OpenedTarget* keep = exists ? &old : nullptr;
  if (current.encoding == ProfileEncoding::kEightBit)
    return posix::ReplaceFile(target, text, keep) && all;
  return posix::ReplaceFile(target, EncodeProfileFile(text, current.encoding), keep) && all;
}

}  // namespace norvalume::system

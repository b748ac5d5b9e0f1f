#include "system/posix/posix_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "system/debug_log.h"
#include "system/posix/posix_fd.h"
#include "system/posix/posix_folders.h"
#include "system/posix/posix_journal.h"

namespace norvalume::system::posix {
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

// Writes text over the file itself: the room is claimed first, so that a full disk fails before
// anything is overwritten. Keeps the file's hard links and extended attributes. touched: whether
// the file may have changed.
bool WriteInPlace(const std::string& target, const std::string& text, bool& touched) {
  touched = false;
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return Failed("opening " + target + " to write it in place");
  const auto size = static_cast<off_t>(text.size());
  if (const int error = ::posix_fallocate(fd.Get(), 0, size); error != 0) {
    errno = error;
    return Failed("making room in " + target);
  }
  touched = true;
  bool ok = WriteAll(fd.Get(), text) || Failed("writing " + target + " in place");
  ok = ok && (::ftruncate(fd.Get(), size) == 0 || Failed("cutting " + target + " to its length"));
  ok = ok && (::fsync(fd.Get()) == 0 || Failed("writing " + target + " to disk"));
  return (fd.Close() || Failed("closing " + target)) && ok;
}

// For a file the user may write in a folder where no temporary file can be made, as Windows
// writes: in place, the whole new text first kept in a journal, so that a write cut short is
// finished at the next start. Without a state folder for the journal it is written all the same.
bool OverwriteFile(const std::string& target, const std::string& text) {
  const std::string journal = WriteJournal(target, text);
  bool touched = false;
  const bool ok = WriteInPlace(target, text, touched);
  // A write that failed part-way is finished from the journal at the next start.
  if (!journal.empty() && (ok || !touched)) ::unlink(journal.c_str());
  return ok;
}

// The folder of target ("." for a bare name), and the temporary files' name before their suffix.
std::pair<std::string, std::string> TemporaryPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  std::string prefix(1, '.');
  prefix.append(slash == std::string::npos ? std::string_view(target)
                                           : std::string_view(target).substr(slash + 1));
  prefix.push_back('.');
  return {FolderOf(target), prefix};
}

// Seconds a write in place may take: a file changed later than that after its journal was written
// was changed by someone after the write was cut short.
constexpr int kLongestInPlaceWrite = 60;

// Whether the file at path holds exactly text.
bool ReadsAs(const std::string& path, const std::string& text) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) return false;
  std::string content;
  return ReadAll(fd.Get(), content) && content == text;
}

// What mkostemp puts for its six Xs.
bool IsTemporarySuffix(std::string_view suffix) {
  if (suffix.size() != 6) return false;
  for (const char c : suffix)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

void RecoverInterruptedSaves(const std::string& target) {
  for (const Journal& journal : JournalsOf(target)) {
    struct stat now {};
    const bool changedSince =
        ::stat(journal.target.c_str(), &now) == 0 &&
        now.st_mtim.tv_sec > journal.written.st_mtim.tv_sec + kLongestInPlaceWrite;
    bool ok = true;
    if (changedSince) {
      // Written to after the save cut short: someone's later text is kept.
      LogDebug(journal.target + " changed after a save of it was cut short: kept as it is");
    } else if (ReadsAs(journal.target, journal.text)) {
      // The write had ended; only its journal was left.
    } else {
      LogDebug("finishing the save of " + journal.target + " that was cut short");
      bool touched = false;
      ok = WriteInPlace(journal.target, journal.text, touched);
    }
    if (ok) ::unlink(journal.path.c_str());
  }
  RemoveLeftoverTemporaries(target);
}

void RemoveLeftoverTemporaries(const std::string& target) {
  const auto [dir, prefix] = TemporaryPrefix(target);
  const UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.Valid()) return;
  for (const std::string& name : FolderEntries(dirFd.Get())) {
    if (name.size() <= prefix.size() || !name.starts_with(prefix) ||
        !IsTemporarySuffix(std::string_view(name).substr(prefix.size())))
      continue;
    struct stat st {};
    if (::fstatat(dirFd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(dirFd.Get(), name.c_str(), 0) == 0)
      LogDebug("removed " + dir + "/" + name + ", left by a save cut short");
  }
}

bool ReplaceFile(const std::string& target, const std::string& text, const struct stat* old) {
  const auto [dir, prefix] = TemporaryPrefix(target);
  const std::size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     prefix + "XXXXXX";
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

}  // namespace norvalume::system::posix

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

// Writes text over the open file fd (named target in what is logged): the room is claimed first,
// so that a full disk fails before anything is overwritten. Keeps the file's hard links and
// extended attributes. touched: whether the file may have changed.
bool WriteInPlace(int fd, const std::string& target, const std::string& text, bool& touched) {
  touched = false;
  const auto size = static_cast<off_t>(text.size());
  if (const int error = ::posix_fallocate(fd, 0, size); error != 0) {
    errno = error;
    return Failed("making room in " + target);
  }
  touched = true;
  bool ok = ::lseek(fd, 0, SEEK_SET) == 0 || Failed("writing " + target + " in place");
  ok = ok && (WriteAll(fd, text) || Failed("writing " + target + " in place"));
  ok = ok && (::ftruncate(fd, size) == 0 || Failed("cutting " + target + " to its length"));
  return ok && (::fsync(fd) == 0 || Failed("writing " + target + " to disk"));
}

// For a file the user may write where no temporary file can replace it (its folder allows none,
// or other names link to it), as Windows writes: in place, through the descriptor it was read by,
// the whole new text first kept in a journal, so that a write cut short is finished at the next
// start. Without a state folder for the journal it is written all the same.
bool OverwriteFile(const std::string& target, const std::string& text, const OpenedTarget& old) {
  if ((old.st.st_mode & 0222) == 0 || (::fcntl(old.fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    LogDebug(target + " cannot be written in place: it was not opened for writing");
    return false;
  }
  const std::string journal = WriteJournal(target, old.st, text);
  bool touched = false;
  const bool ok = WriteInPlace(old.fd, target, text, touched);
  // A write that failed part-way is finished from the journal at the next start.
  if (!journal.empty() && (ok || !touched)) ::unlink(journal.c_str());
  return ok;
}

// Opens journal's target for its recovery without following a link, when it is still the file the
// journal was made for; invalid (logged) otherwise.
UniqueFd OpenJournalTarget(const Journal& journal) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  UniqueFd fd(::open(journal.target.c_str(), O_RDWR | flags));
  if (!fd.Valid() && errno == EACCES)
    fd = UniqueFd(::open(journal.target.c_str(), O_WRONLY | flags));
  struct stat st {};
  if (!fd.Valid()) {
    LogSystemError("opening " + journal.target + " to finish its save");
  } else if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != journal.device ||
             st.st_ino != journal.inode) {
    LogDebug(journal.target + " is no longer the file whose save was cut short: not written");
    fd = UniqueFd();
  }
  return fd;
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

// Whether the open file fd holds exactly text (false when it cannot be read).
bool ReadsAs(int fd, const std::string& text) {
  std::string content;
  return ::lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, content) && content == text;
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
    const UniqueFd fd = OpenJournalTarget(journal);
    if (!fd.Valid()) continue;  // the journal stays: its file may come back
    struct stat now {};
    const bool changedSince =
        ::fstat(fd.Get(), &now) == 0 &&
        now.st_mtim.tv_sec > journal.written.st_mtim.tv_sec + kLongestInPlaceWrite;
    bool ok = true;
    if (changedSince) {
      // Written to after the save cut short: someone's later text is kept.
      LogDebug(journal.target + " changed after a save of it was cut short: kept as it is");
    } else if (ReadsAs(fd.Get(), journal.text)) {
      // The write had ended; only its journal was left.
    } else {
      LogDebug("finishing the save of " + journal.target + " that was cut short");
      bool touched = false;
      ok = WriteInPlace(fd.Get(), journal.target, journal.text, touched);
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

bool ReplaceFile(const std::string& target, const std::string& text, const OpenedTarget* old) {
  // A file of several names is written in place, so that every name sees the new text.
  if (old != nullptr && old->st.st_nlink > 1) return OverwriteFile(target, text, *old);
  const auto [dir, prefix] = TemporaryPrefix(target);
  const std::size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     prefix + "XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) {
      LogSystemError("no temporary file beside " + target + ", writing it in place");
      return OverwriteFile(target, text, *old);
    }
    return Failed("making a temporary file beside " + target);
  }
  bool ok = WriteAll(fd.Get(), text) || Failed("writing " + temp);
  if (ok && old != nullptr) {
    if (::fchown(fd.Get(), old->st.st_uid, old->st.st_gid) != 0) {
      // Not permitted for other users' files; the permissions below are what matter.
    }
  }
  ok = ok && (::fchmod(fd.Get(), old != nullptr ? (old->st.st_mode & 07777) : NewFileMode()) == 0 ||
              Failed("setting the permissions of " + temp));
  ok = ok && (::fsync(fd.Get()) == 0 || Failed("writing " + temp + " to disk"));
  ok = (fd.Close() || Failed("closing " + temp)) && ok;
  // A rename replaces the name itself: whatever stands there now, nothing it points to is written.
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

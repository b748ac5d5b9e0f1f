/*
 * Keeps the whole new text of a file in a journal before the file is written over, and finds such
 * journals again later. WriteJournal names the journal by a hash of the target's path, so a second
 * one for the same path replaces the first. JournalsOf goes by the contents instead, since the
 * file may be asked for under another path. Both must agree on the layout: the header, the path on
 * a line, device and file number on a line, then the text up to the end.
 */
#include "system/posix/posix_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "system/debug_log.h"
#include "system/hashed_name.h"
#include "system/posix/posix_fd.h"
#include "system/posix/posix_folders.h"
#include "system/posix/posix_replace.h"

namespace norvalume::system::posix {
namespace {

constexpr std::string_view kHeader = "norvalume journal 2\n";
constexpr std::string_view kPrefix = "inplace-";
constexpr std::string_view kSuffix = ".journal";

std::string JournalName(const std::string& target) {
  return std::string(kPrefix).append(HashedName(target)).append(kSuffix);
}

}  // namespace

std::string WriteJournal(const std::string& target, const struct stat& file,
                         const std::string& text) {
  const std::string folder = PrivateStateFolder(true);
  if (folder.empty()) {
    LogDebug("no state folder of this user's own for the journal of " + target);
    return {};
  }
  const std::string path = folder + "/" + JournalName(target);
  std::string content(kHeader);
  content.append(target).append(1, '\n');
  content.append(std::to_string(file.st_dev)).append(1, ' ');
  content.append(std::to_string(file.st_ino)).append(1, '\n').append(text);
  return ReplaceFile(path, content, nullptr) ? path : std::string();
}

std::vector<Journal> JournalsOf(const std::string& path) {
  std::vector<Journal> found;
  struct stat file {};
  const std::string folder = PrivateStateFolder(false);  // looking makes nothing
  if (folder.empty()) return found;
  if (::stat(path.c_str(), &file) != 0) file = {};  // gone, or a link to nothing: found by name
  const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.Valid()) return found;
  for (const std::string& name : FolderEntries(dirFd.Get())) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    Journal journal;
    // O_NOFOLLOW and O_NONBLOCK keep a link from being followed and a FIFO from blocking the open;
    // what opens must still be an ordinary file of this user.
    const UniqueFd fd(
        ::openat(dirFd.Get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    std::string content;
    if (!fd.Valid() || ::fstat(fd.Get(), &journal.written) != 0 ||
        !S_ISREG(journal.written.st_mode) || journal.written.st_uid != ::getuid() ||
        !ReadAll(fd.Get(), content) || !content.starts_with(kHeader))
      continue;
    const std::size_t end = content.find('\n', kHeader.size());
    // A newline missing in either place ends up as npos in idEnd, so a journal without its full
    // two lines is passed over.
    const std::size_t idEnd = end == std::string::npos ? end : content.find('\n', end + 1);
    if (idEnd == std::string::npos) continue;
    journal.target = content.substr(kHeader.size(), end - kHeader.size());
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(content.c_str() + end + 1, "%llu %llu", &device, &inode) != 2) continue;
    journal.device = static_cast<dev_t>(device);
    journal.inode = static_cast<ino_t>(inode);
    // Its own name, or the file it was made for under another: a link swapped in is refused later.
    if (journal.target != path && !(journal.device == file.st_dev && journal.inode == file.st_ino))
      continue;
    journal.path = folder + "/" + name;
    // The text starts right after the second line's newline and may be empty; newlines within it
    // are kept.
    journal.text = content.substr(idEnd + 1);
    found.push_back(std::move(journal));
  }
  return found;
}

}  // namespace norvalume::system::posix

#pragma once
// The journal of a file written in place (where its folder allows no temporary file): the whole
// new text, synced in the user's own state folder (PrivateStateFolder) before the file is touched
// and removed once the file is synced. A journal still there at the next start tells of a write cut
// short. It names the file by path and by device and file number, so that its recovery writes that
// file alone.
#include <sys/stat.h>

#include <string>
#include <vector>

namespace norvalume::system::posix {

// Writes the journal of target, the file file describes, holding text; its path, or "" (logged)
// when it cannot be written.
std::string WriteJournal(const std::string& target, const struct stat& file,
                         const std::string& text);

struct Journal {
  std::string path;    // the journal's own file
  std::string target;  // the file written in place
  dev_t device = 0;    // and what it was
  ino_t inode = 0;
  std::string text;        // what it was to hold
  struct stat written {};  // the journal's state: when it was written
};

// The journals in the folder whose target is the file at path (the same file, through any link).
std::vector<Journal> JournalsOf(const std::string& path);

}  // namespace norvalume::system::posix

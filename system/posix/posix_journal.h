#pragma once
// The journal of a file written in place (where its folder allows no temporary file): the whole
// new text, synced in the user's own state folder before the file is touched and removed once the
// file is synced. A journal still there at the next start tells of a write cut short.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace norvalume::system::posix {

// $XDG_STATE_HOME/norvalume, else ~/.local/state/norvalume, made for this user if make; "" when
// there is none, or it is not the user's own.
std::string JournalFolder(bool make);

// Writes target's journal, holding text; its path, or "" (logged) when it cannot be written.
std::string WriteJournal(const std::string& target, const std::string& text);

struct Journal {
  std::string path;        // the journal's own file
  std::string target;      // the file written in place
  std::string text;        // what it was to hold
  struct stat written {};  // the journal's state: when it was written
};

// The journals in the folder whose target is the file at path (the same file, through any link).
std::vector<Journal> JournalsOf(const std::string& path);

}  // namespace norvalume::system::posix

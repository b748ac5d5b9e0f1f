#pragma once
// A file's whole text replaced in one step: a temporary file beside it, synced, renamed over it.
#include <sys/stat.h>

#include <string>

namespace norvalume::system::posix {

// The file a save replaces, as it was opened and read: its descriptor (opened without following a
// link, for reading and writing where the user may) and its state then.
struct OpenedTarget {
  int fd = -1;
  struct stat st {};
};

// Replaces target by text. old: target as it was opened, when it exists (its owner and
// permissions are kept; where the folder allows no temporary file, or other names link to the
// file, it is written in place through old's descriptor and a journal), or nullptr for a new file
// with the user's default permissions. False, logged, with target as it was, when it cannot.
bool ReplaceFile(const std::string& target, const std::string& text, const OpenedTarget* old);

// Removes the temporary files ReplaceFile left beside target when it was cut short: names of its
// pattern, ordinary files of this user. Links and others' files stay.
void RemoveLeftoverTemporaries(const std::string& target);

// After a crash: an in-place write of target cut short is finished from its journal (unless the
// file was changed since, or is no longer the file the journal was made for), and leftover
// temporary files are removed.
void RecoverInterruptedSaves(const std::string& target);

}  // namespace norvalume::system::posix

#pragma once
// A file's whole text replaced in one step: a temporary file beside it, synced, renamed over it.
#include <sys/stat.h>

#include <string>

namespace norvalume::system::posix {

// Replaces target by text. old: target's state when it exists (its owner and permissions are
// kept; where the folder allows no temporary file, the file is written in place instead, through a
// journal), or
// nullptr for a new file with the user's default permissions. False, logged, with target as it
// was, when it cannot.
bool ReplaceFile(const std::string& target, const std::string& text, const struct stat* old);

// Removes the temporary files ReplaceFile left beside target when it was cut short: names of its
// pattern, ordinary files of this user. Links and others' files stay.
void RemoveLeftoverTemporaries(const std::string& target);

// After a crash: an in-place write of target cut short is finished from its journal (unless the
// file was changed since), and leftover temporary files are removed.
void RecoverInterruptedSaves(const std::string& target);

}  // namespace norvalume::system::posix

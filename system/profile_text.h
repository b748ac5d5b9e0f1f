#pragma once
// The INI rules of Windows' private-profile functions, applied to a file's text in memory.
// Reading and editing work on bytes; no line other than the one edited changes. A UTF-8
// byte-order mark at the start belongs to no line and is kept.
#include <optional>
#include <string>
#include <string_view>

namespace norvalume::system {

// The lookup of ProfileTextRead, fed the file's lines one at a time without their line ends, so
// that a large file can be read in pieces and left once the answer is known. Splitting a CR LF
// into two lines changes nothing: the empty line between is blank.
class ProfileLineLookup {
 public:
  ProfileLineLookup(std::string_view section, std::string_view key)
      : section_(section), key_(key) {}
  // Takes the next line; false once the lines after it can no longer change the answer.
  bool Take(std::string_view line);
  // The value found (trimmed, up to its first NUL, unquoted); nullopt for a missing key.
  const std::optional<std::string>& Found() const { return found_; }

 private:
  std::string_view section_, key_;
  bool firstLine_ = true;
  bool inSection_ = false;
  bool sectionSeen_ = false;
  bool done_ = false;
  std::optional<std::string> found_;
};

// Value of key in the first section named section (names match whatever their letter case),
// trimmed, up to its first NUL, without a pair of enclosing quotes; fallback when the section or
// key is missing. Not cut to any length.
std::string ProfileTextRead(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view fallback = {});
// The same lookup, nullopt for a missing key.
std::optional<std::string> ProfileTextFind(std::string_view text, std::string_view section,
                                           std::string_view key);

// text with key set to value: the key's own line replaced, else a line added after the section's
// last key line, else the section appended at the end. nullopt when value holds a line break.
std::optional<std::string> ProfileTextWrite(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value);
// The same edit made to text itself, with no copy of it: kRefused, with text as it was, when value
// holds a line break; kUnchanged when the key's line already reads so.
enum class ProfileEdit { kRefused, kUnchanged, kChanged };
ProfileEdit ProfileTextEdit(std::string& text, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace norvalume::system

#pragma once
// Access to an INI ("profile") file the way Windows' private-profile functions give it. Texts and
// the path are UTF-8; the file's own bytes are UTF-16 where it starts with a byte-order mark, else
// in the system's narrow code page (UTF-8 on Linux, the ANSI code page on Windows), and a write
// keeps the file's encoding.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvalume::system {

// Value of key in section of file, blanks around it removed, cut to ProfileValueLimit(); fallback
// when the key or the file is missing.
std::string ProfileRead(const std::string& section, const std::string& key, const std::string& file,
                        const std::string& fallback = "");

// The longest value ProfileReadWhole reads: a list of a large farm's hosts is far shorter.
inline constexpr std::size_t kLongestWholeValue = std::size_t{1} << 20;

// As ProfileRead, but the value whole however long it is ("" when missing); nullopt when it is
// longer than kLongestWholeValue bytes.
std::optional<std::string> ProfileReadWhole(const std::string& section, const std::string& key,
                                            const std::string& file);

// The longest value ProfileRead gives whole: 4095 bytes on Linux (the system's longest path),
// 1023 UTF-16 units on Windows (the buffer of 1024 the profile functions are given).
std::size_t ProfileValueLimit();

// Whether ProfileRead gives key's value in section of file whole (a missing key too): a value it
// cuts must never be written back cut.
bool ProfileValueFits(const std::string& section, const std::string& key, const std::string& file);

// Sets key in section of file to value; true when the file now holds it, false with the file
// unchanged.
bool ProfileWrite(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& file);

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;  // key, value

// Sets each key of section in turn, as ProfileWrite would; on Linux in one replacement of the file,
// so that it holds the old text or all the new values. A key whose value holds a line break is
// left out, the others are written, and the result is false.
bool ProfileWriteAll(const std::string& section, const ProfileEntries& entries,
                     const std::string& file);

}  // namespace norvalume::system

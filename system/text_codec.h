#pragma once
// Conversion between UTF-8, used inside the program, and the system's narrow code page, in which
// the settings file and the state file are written. On Linux the narrow code page is UTF-8.
#include <string>
#include <string_view>

namespace norvalume::system {

// Narrow-code-page bytes to UTF-8.
std::string NarrowToUtf8(std::string_view narrow);
// UTF-8 to narrow-code-page bytes; characters the code page lacks become its default character.
std::string Utf8ToNarrow(std::string_view utf8);

}  // namespace norvalume::system

#pragma once
// Access to an INI ("profile") file the way Windows' private-profile functions give it. All texts
// are bytes in the system's narrow code page (UTF-8 on Linux, the ANSI code page on Windows).
#include <string>

namespace norvalume::platform {

// Value of key in section of file, blanks around it removed, at most 1023 bytes; "" when missing.
std::string ProfileRead(const std::string& section, const std::string& key, const std::string& file);

// Sets key in section of file to value; true when the file now holds it, false with the file unchanged.
bool ProfileWrite(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& file);

}  // namespace norvalume::platform

#pragma once
// UTF-8 and UTF-16 at the edge of the Win32 calls.
#include <string>
#include <string_view>

namespace norvalume::system::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The system's text for a GetLastError code, without its line break.
std::string ErrorText(unsigned long error);

}  // namespace norvalume::system::win32

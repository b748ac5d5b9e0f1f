// The debug log on Windows: the debugger's output, with FormatMessageW for the reason (the one
// place a Windows error code becomes text).
// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <string>

#include "system/debug_log.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {

void LogDebug(std::string_view message) {
  const std::wstring line = L"norvalume: " + win32::Wide(message) + L"\n";
  OutputDebugStringW(line.c_str());
}

void LogSystemError(std::string_view message) {
  LogDebug(std::string(message) + ": " + win32::ErrorText(GetLastError()));
}

std::string win32::ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason =
      length > 0 ? std::wstring(text, length) : win32::Wide("error " + std::to_string(error));
  LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
  return Utf8(reason);
}

}  // namespace norvalume::system

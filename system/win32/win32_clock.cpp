// The wall clock and other programs' folders on Windows.
// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <shlobj.h>

#include "system/clock.h"
#include "system/known_folders.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {

LocalDateTime LocalNow() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return LocalDateTime{local.wYear, local.wMonth,  local.wDay,
                       local.wHour, local.wMinute, local.wSecond};
}

std::int64_t UnixNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000 - 11644473600ULL);  // from 1601 to 1970
}

std::string BoincDataFolder() {
  wchar_t* folder = nullptr;
  std::string path;
  // Its own copy: the system's GUID library would bring every GUID Windows has (39 KB).
  static constexpr KNOWNFOLDERID kProgramData = {
      0x62ab5d82, 0xfdc1, 0x4dc3, {0xa9, 0xdd, 0x07, 0x0d, 0x1d, 0x49, 0x5d, 0x97}};
  if (SUCCEEDED(SHGetKnownFolderPath(kProgramData, 0, nullptr, &folder)))
    path = win32::Utf8(folder) + "\\BOINC";
  CoTaskMemFree(folder);
  return path.empty() ? "C:\\ProgramData\\BOINC" : path;
}

}  // namespace norvalume::system

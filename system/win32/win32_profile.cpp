// Profile files through Windows' own private-profile functions, in their wide-character form, so
// that a path the ANSI code page cannot spell still works. Windows keeps a file that is not Unicode
// in the ANSI code page when it writes it.
#include <windows.h>

#include "system/debug_log.h"
#include "system/profile.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {

using win32::Utf8;
using win32::Wide;

namespace {

constexpr DWORD kBufferUnits = 1024;

}  // namespace

std::string ProfileRead(const std::string& section, const std::string& key, const std::string& file,
                        const std::string& fallback) {
  wchar_t buffer[kBufferUnits] = {};
  GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(fallback).c_str(), buffer,
                           kBufferUnits, Wide(file).c_str());
  return Utf8(buffer);
}

std::optional<std::string> ProfileReadWhole(const std::string& section, const std::string& key,
                                            const std::string& file) {
  // A value that fills the buffer may have been cut: read again into one twice as long.
  std::wstring buffer(kBufferUnits, L'\0');
  for (;;) {
    const DWORD n =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), Wide(file).c_str());
    if (n + 1 < buffer.size()) {
      std::string value = Utf8(std::wstring_view(buffer.data(), n));
      if (value.size() > kLongestWholeValue) return std::nullopt;
      return value;
    }
    if (buffer.size() > kLongestWholeValue) return std::nullopt;  // UTF-16 units: longer in UTF-8
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

std::size_t ProfileValueLimit() {
  return kBufferUnits - 1;
}

bool ProfileValueFits(const std::string& section, const std::string& key, const std::string& file) {
  // A cut value fills the buffer: only a longer buffer tells it from one that just fits.
  std::wstring buffer(kBufferUnits, L'\0');
  if (GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(),
                               kBufferUnits, Wide(file).c_str()) < kBufferUnits - 1)
    return true;
  buffer.assign(64 * 1024, L'\0');
  return GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(),
                                  static_cast<DWORD>(buffer.size()),
                                  Wide(file).c_str()) < kBufferUnits;
}

bool ProfileWrite(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& file) {
  // A line break inside the value would smuggle new lines, and so new keys, into the file.
  if (value.find_first_of("\r\n") != std::string::npos) {
    LogDebug(key + " cannot be written to " + file + ": its value holds a line break");
    return false;
  }
  if (WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                 Wide(file).c_str()) != 0)
    return true;
  LogSystemError("writing " + key + " to " + file);
  return false;
}

bool ProfileWriteAll(const std::string& section, const ProfileEntries& entries,
                     const std::string& file) {
  // Windows' own function writes key by key; each write is whole, the set of them is not.
  bool all = true;
  for (const auto& [key, value] : entries) all = ProfileWrite(section, key, value, file) && all;
  return all;
}

}  // namespace norvalume::system

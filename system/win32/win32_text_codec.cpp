// Text at the Win32 edge: UTF-8 inside, UTF-16 for the wide calls, the ANSI code page for files.
#include <windows.h>

#include "system/text_codec.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {
namespace win32 {
namespace {

// The first call only measures, the second fills. The length is passed, so no terminator is
// counted and zeros inside are kept. With flags 0, malformed UTF-8 is replaced, not refused. "é"
// is 2 bytes in UTF-8 and gives n = 1.
std::wstring ToWide(UINT codePage, std::string_view text) {
  // The Windows call treats a length of 0 as an error.
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  // The last two arguments must be null for CP_UTF8.
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  return ToWide(CP_UTF8, utf8);
}
std::string Utf8(std::wstring_view wide) {
  return FromWide(CP_UTF8, wide);
}

}  // namespace win32

std::string NarrowToUtf8(std::string_view narrow) {
  return win32::Utf8(win32::ToWide(CP_ACP, narrow));
}
// Not always reversible: a character the ANSI code page lacks becomes a similar one or the default
// character.
std::string Utf8ToNarrow(std::string_view utf8) {
  return win32::FromWide(CP_ACP, win32::Wide(utf8));
}

}  // namespace norvalume::system

// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "system/process.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {

std::vector<std::string> ProgramArguments(int, char**) {
  // The narrow argv is in the ANSI code page; the wide command line holds every character.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(win32::Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::string WriteToTerminal(std::string_view text) {
  // A GUI program has standard output only when it was redirected; else it borrows the console
  // of the command line that started it, if any.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
    out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE)
    return "there is no console or output to write to";
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = win32::Wide(text);
    DWORD written = 0;
    if (WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
        written == wide.size())
      return "";
    return win32::ErrorText(GetLastError());
  }
  DWORD written = 0;
  if (WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size())
    return "";
  return win32::ErrorText(GetLastError());
}

// The Windows heap gives blocks of half a megabyte and more straight back when they are freed.
void ReturnFreedLargeBlocks() {}

std::string DesktopLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID ui = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(ui, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return "";
  return win32::Utf8(name);
}

}  // namespace norvalume::system

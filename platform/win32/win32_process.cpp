// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/win32/win32_text.h"

namespace norvalume::platform {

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

// The Windows heap gives blocks of half a megabyte and more straight back when they are freed.
void ReturnFreedLargeBlocks() {}

}  // namespace norvalume::platform

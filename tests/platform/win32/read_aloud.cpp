// Reads the running gadget as a screen reader does, from another process through oleacc: its
// window on show (the status window or the about box) with its name, description, role and drawn
// parts, and a progress bar's name, role and value. Prints one "what property=text" line each, in
// UTF-8.
// Usage: read_aloud
#include "read_aloud.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "system/win32/win32_text.h"

namespace {

using norvalume::system::win32::Utf8;

bool Print(const char* what, HWND window) {
  const norvalume::testing::ReadAloud read = norvalume::testing::Read(window);
  if (!read.found) {
    std::fprintf(stderr, "read_aloud: no accessible object for the %s\n", what);
    return false;
  }
  std::printf("%s name=%s\n", what, Utf8(read.name).c_str());
  std::printf("%s description=%s\n", what, Utf8(read.description).c_str());
  std::printf("%s value=%s\n", what, Utf8(read.value).c_str());
  std::printf("%s role=%ld\n", what, read.role);
  for (const auto& [role, name] : read.parts)
    std::printf("%s part=%ld|%s\n", what, role, Utf8(name).c_str());
  return true;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF, as the test reads them
  // Objects from another process come through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, L"NorvalumeForm", nullptr)) != nullptr &&
         !IsWindowVisible(window)) {
  }
  if (window == nullptr) {
    std::fputs("read_aloud: no gadget window on show\n", stderr);
    return 1;
  }
  const HWND bar = FindWindowExW(window, nullptr, L"msctls_progress32", nullptr);
  const bool read = Print("window", window) && (bar == nullptr || Print("bar", bar));
  std::fflush(stdout);
  CoUninitialize();
  return read ? 0 : 1;
}

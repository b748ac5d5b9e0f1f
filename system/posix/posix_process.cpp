// The process's edges on POSIX: the arguments as they come (UTF-8), streams as they are, glibc's
// heap told to give large blocks back.
#include "system/process.h"

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvalume::system {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseBinaryStandardStreams() {}

std::string WriteToTerminal(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return "";
  return errno != 0 ? std::strerror(errno) : "the output was cut short";
}

void ReturnFreedLargeBlocks() {
  // A fixed threshold: glibc would otherwise raise it to the size of the last large block freed
  // (up to 32 MB) and keep later ones of that size in the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

std::string DesktopLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

}  // namespace norvalume::system

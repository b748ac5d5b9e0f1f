// Preloaded into the gadget by a test: a read of the file named by $HANGING_FILE never returns,
// as a read from a FUSE file whose server sleeps. Other files are read as ever. The file is known
// by the path its descriptor names, since under Wine the descriptor comes from wineserver and no
// open of this process made it.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void HangIfHanging(int fd) {
  const char* hanging = getenv("HANGING_FILE");
  if (fd < 0 || hanging == nullptr) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  if (strcmp(path, hanging) == 0)
    for (;;) pause();
}

// The next definition of name, the C library's.
template <typename Function>
Function Real(Function& cached, const char* name) {
  if (cached == nullptr) cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  return cached;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  static ssize_t (*real)(int, void*, size_t);
  HangIfHanging(fd);
  return Real(real, "read")(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  HangIfHanging(fd);
  return Real(real, "pread")(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  HangIfHanging(fd);
  return Real(real, "pread64")(fd, buffer, size, offset);
}

}  // extern "C"

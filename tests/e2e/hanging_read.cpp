// Preloaded into the gadget by a test: a read of the file named by $HANGING_FILE never returns,
// as a read from a FUSE file whose server sleeps. Other files are read as ever.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int g_hangingFd = -1;

void NoteOpened(int fd, const char* path) {
  const char* hanging = getenv("HANGING_FILE");
  if (fd >= 0 && hanging != nullptr && path != nullptr && strcmp(path, hanging) == 0)
    g_hangingFd = fd;
}

void HangIfHanging(int fd) {
  if (fd >= 0 && fd == g_hangingFd)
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

int open(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  const int fd = Real(real, "open")(path, flags, mode);
  NoteOpened(fd, path);
  return fd;
}

int open64(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  const int fd = Real(real, "open64")(path, flags, mode);
  NoteOpened(fd, path);
  return fd;
}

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

// File facilities on POSIX. Supports: regular files, FIFOs and devices refused without blocking,
// local modification time through the C library's time-zone rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/debug_log.h"
#include "platform/file_system.h"
#include "platform/posix/posix_fd.h"

namespace norvalume::platform {
namespace {

// Reads a file through a descriptor it owns, which is closed when the reader is destroyed; the
// path is kept only to name the file in the log.
class FdReader final : public ByteReader {
 public:
  FdReader(posix::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_.Get(), buffer, size);
      // Can be fewer bytes than size; 0 is the end of the file.
      if (n >= 0) return n;
      // A signal that arrived before any byte was read is no error, so the read is tried again.
      if (errno == EINTR) continue;
      LogSystemError("reading " + path_);
      return -1;
    }
  }

 private:
  posix::UniqueFd fd_;
  std::string path_;
};

std::string ExecutableDirectory() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the text is cut to the count it returned.
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/opt/app/tool" gives "/opt/app"; "/tool" gives "/", where the plain cut would leave an empty
  // text.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

class PosixFileSystem final : public FileSystem {
 public:
  std::string ProgramFile(std::string_view name) override {
    std::string dir = ExecutableDirectory();
    // "/" already ends in a slash and gets no second one; the folder is never empty, so back() is
    // valid.
    if (dir.back() != '/') dir += '/';
    return dir.append(name);
  }

  bool IsOrdinaryFile(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::unique_ptr<ByteReader> OpenForReading(const std::string& path) override {
    // O_NONBLOCK: a FIFO swapped in after the ordinary-file test must not block the refresh.
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid()) {
      // Gone since it was found is no failure: the client may be replacing it.
      if (errno != ENOENT) LogSystemError("opening " + path);
      return nullptr;
    }
    struct stat st {};
    // Tested on the open descriptor, because the path may by now name something else than when it
    // was checked; returning here closes the descriptor.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<FdReader>(std::move(fd), path);
  }

  std::optional<LocalDateTime> ModificationTime(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    struct tm local {};
    const time_t t = st.st_mtime;
    if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace norvalume::platform

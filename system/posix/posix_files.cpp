// File facilities on POSIX. Supports: regular files, FIFOs and devices refused without blocking,
// local modification time through the C library's time-zone rules.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "system/debug_log.h"
#include "system/file_system.h"
#include "system/posix/posix_fd.h"
#include "system/posix/posix_replace.h"

namespace norvalume::system {
namespace {

// Gives nullopt when localtime_r cannot express t, for instance when the year does not fit tm's
// int.
std::optional<LocalDateTime> LocalTimeOf(time_t t) {
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

FileStamp StampOf(const struct stat& st) {
  // Seconds and nanoseconds are folded into one count, 2 s and 5 ns giving 2'000'000'005, so two
  // writes within one second differ as far as the file system records them.
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
                   LocalTimeOf(st.st_mtime)};
}

// Owns the descriptor and closes it on destruction; the path serves the log messages alone. Read
// moves the descriptor's position, while ReadAt passes an offset to pread and leaves the position
// where it was.
class FdReader final : public ByteReader {
 public:
  // opened: the file's state as the open found it, the first stamp asked for.
  FdReader(posix::UniqueFd fd, std::string path, const struct stat& opened)
      : fd_(std::move(fd)), path_(std::move(path)), opened_(StampOf(opened)) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_.Get(), buffer, size);
      // A short count is handed on as it is, so the caller has to read on until 0; the loop
      // repeats only after an interruption.
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      LogSystemError("reading " + path_);
      return -1;
    }
  }

  std::optional<FileStamp> Stamp() override {
    // The first call hands out what the open's fstat found, without another system call, and
    // empties opened_. Later calls ask the system again, so a file that has grown since shows its
    // new size.
    if (opened_) return std::exchange(opened_, std::nullopt);
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return std::nullopt;
    return StampOf(st);
  }

  std::ptrdiff_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    for (;;) {
      const ssize_t n = ::pread(fd_.Get(), buffer, size, static_cast<off_t>(offset));
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      LogSystemError("reading " + path_);
      return -1;
    }
  }

 private:
  posix::UniqueFd fd_;
  std::string path_;
  std::optional<FileStamp> opened_;
};

std::string ExecutableDirectory() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so its count sets the length. From "/opt/n/app" the
  // result is "/opt/n", and from "/app" it is "/", where cutting at the slash would leave an empty
  // string.
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the folders of path that are missing, each for the user alone.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root's slash and takes what stands before each later one:
  // "/a/b/c" makes "/a" and "/a/b" but not "c", which is the file's own name.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      LogSystemError("making " + folder);
      return false;
    }
  }
  return true;
}

class PosixFileSystem final : public FileSystem {
  std::unique_ptr<ByteReader> Open(const std::string& path, int flags) {
    // O_NONBLOCK: a FIFO swapped in after the ordinary-file test must not block the refresh. It
    // changes nothing for the ordinary file that is read.
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags));
    if (!fd.Valid()) {
      // Gone since it was found is no failure: the client may be replacing it.
      if (errno != ENOENT) LogSystemError("opening " + path);
      return nullptr;
    }
    struct stat st {};
    // fstat asks about the descriptor, not the path, so the test holds for the very file that will
    // be read, even if the path names another by now.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<FdReader>(std::move(fd), path, st);
  }

 public:
  std::string ProgramFile(std::string_view name) override {
    std::string dir = ExecutableDirectory();
    if (dir.back() != '/') dir += '/';
    return dir.append(name);
  }

  std::string ProgramDirectory() override { return ExecutableDirectory(); }

  bool IsDirectory(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsWritable(const std::string& path) override {
    struct stat st {};
    // access lets a superuser pass whatever the mode says, so the write bits are tested too: mode
    // 0444 is not writable even for root.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
  }

  std::string UserConfigFolder() override {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // A relative or missing HOME is passed over for the user database; without an entry there the
    // result is "".
    if (home == nullptr || home[0] != '/') {
      const passwd* user = ::getpwuid(::getuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr ? std::string(home) + "/.config" : std::string();
  }

  bool CreateCopy(const std::string& path, const std::string& source) override {
    // The source is read whole before anything is made, so one that cannot be read leaves neither
    // new folders nor a file behind.
    std::string text;
    {
      const std::unique_ptr<ByteReader> in = OpenForReading(source);
      if (!in) return false;
      char buffer[16 * 1024];
      for (std::ptrdiff_t n; (n = in->Read(buffer, sizeof buffer)) != 0;) {
        if (n < 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (!MakeFolders(path)) return false;
    // O_EXCL makes the test for an existing file and its creation one step: of two programs trying
    // at once, one gets the file and the other EEXIST, which returns false without a log line.
    posix::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.Valid()) {
      if (errno != EEXIST) LogSystemError("making " + path);
      return false;
    }
    bool ok = posix::WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
    // Close stands left of && so that it runs after a failed write too, and its own error still
    // turns ok false.
    ok = fd.Close() && ok;
    if (!ok) {
      LogSystemError("writing " + path);
      ::unlink(path.c_str());
    }
    return ok;
  }

  PathKind Examine(const std::string& path) override {
    struct stat st {};
    if (path.empty()) return PathKind::kNoOrdinaryFile;
    if (::stat(path.c_str(), &st) == 0)
      return S_ISREG(st.st_mode) ? PathKind::kOrdinaryFile : PathKind::kNoOrdinaryFile;
    // These two errors show that nothing is there; others, such as EACCES on a folder or ELOOP,
    // leave the question open.
    return errno == ENOENT || errno == ENOTDIR ? PathKind::kNoOrdinaryFile
                                               : PathKind::kUnexaminable;
  }

  std::unique_ptr<ByteReader> OpenForReading(const std::string& path) override {
    return Open(path, 0);
  }

  std::unique_ptr<ByteReader> OpenOwnFileForReading(const std::string& path) override {
    // O_NOFOLLOW concerns the last part of the path alone; links among its folders are still
    // followed.
    return Open(path, O_NOFOLLOW);
  }

  std::string FileIdentity(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
      return "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
    // Not there yet: its folder's full path, which every spelling of the folder resolves to.
    const std::size_t slash = path.rfind('/');
    // The slash stays with the folder, so "/new" resolves "/" and not an empty string.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::unique_ptr<char, decltype(&std::free)> full(::realpath(folder.c_str(), nullptr),
                                                           std::free);
    // When the folder does not exist either, realpath gives null and the path stands as it was
    // spelled.
    return "path " + (full ? std::string(full.get()) + "/" + name : path);
  }

  bool ReplaceWholeFile(const std::string& path, std::string_view bytes) override {
    return posix::ReplaceFile(path, std::string(bytes), nullptr);
  }

  void RecoverInterruptedSaves(const std::string& path) override {
    // The qualification is needed: the bare name would find this method and call it without end.
    posix::RecoverInterruptedSaves(path);
  }

  std::optional<LocalDateTime> ModificationTime(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return LocalTimeOf(st.st_mtime);
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace norvalume::system

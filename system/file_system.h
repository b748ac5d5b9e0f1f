#pragma once
// File facilities of the run time: the program directory, the ordinary-file test, byte input and
// modification times. Paths are UTF-8 text; each edition converts them at its own edge.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvalume::system {

// A wall-clock date and time as the local clock shows it, to the second.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 … 12
  int day = 0;    // 1 … 31
  int hour = 0;   // 0 … 23
  int minute = 0;
  int second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// What tells a file's state apart: its size in bytes and the time of its last write, in the
// system's own unit (a different time is a different write; the value means nothing else), and
// that time as the local clock shows it.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t written = 0;
  std::optional<LocalDateTime> writtenLocal;  // nullopt when it cannot be told
  bool operator==(const FileStamp&) const = default;
};

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to size bytes into buffer; the count read, 0 at the end, -1 on a read error.
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
  // The open file's stamp now, in one question to the system; nullopt where it cannot be told
  // (only Read is used then).
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }
  std::optional<std::uint64_t> Size() {
    const std::optional<FileStamp> s = Stamp();
    return s ? std::optional<std::uint64_t>(s->size) : std::nullopt;
  }
  // Reads up to size bytes from offset on, as Read counts them; for a reader whose Size is
  // known. Read is not to be used after it.
  virtual std::ptrdiff_t ReadAt(char* /*buffer*/, std::size_t /*size*/, std::uint64_t /*offset*/) {
    return -1;
  }
};

enum class PathKind {
  kOrdinaryFile,
  kNoOrdinaryFile,  // nothing there, or a directory, FIFO or device
  kUnexaminable,    // whether anything is there cannot be told
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Path of name inside the directory that holds the running program (not the current directory).
  virtual std::string ProgramFile(std::string_view name) = 0;
  // The directory that holds the running program.
  virtual std::string ProgramDirectory() = 0;
  // True only when a directory exists at path.
  virtual bool IsDirectory(const std::string& path) = 0;
  // True when the file at path may be written: it has a write bit (for every user, a superuser
  // too) and this user may write it.
  virtual bool IsWritable(const std::string& path) = 0;
  // The user's folder for the settings of programs: $XDG_CONFIG_HOME when it is absolute, else
  // ~/.config; "" on Windows, where the settings stay beside the program.
  virtual std::string UserConfigFolder() = 0;
  // Makes a new file at path, and the folders above it, holding a copy of the file at source;
  // false when path exists already or the copy cannot be made (nothing is left half made).
  virtual bool CreateCopy(const std::string& path, const std::string& source) = 0;
  // What is at path. The test itself can fail: an invalid name (wildcards on Windows), a drive that
  // does not exist, a loop of links, a name too long.
  virtual PathKind Examine(const std::string& path) = 0;
  // True only when an ordinary file exists at path: a directory, FIFO or device is not one.
  bool IsOrdinaryFile(const std::string& path) { return Examine(path) == PathKind::kOrdinaryFile; }
  // Opens an ordinary file (as Examine tells them) for reading without ever blocking; nullptr
  // when there is none or it cannot be opened.
  virtual std::unique_ptr<ByteReader> OpenForReading(const std::string& path) = 0;
  // As OpenForReading, for a file of the program's own (the record of what was told): a link
  // standing at path is not followed.
  virtual std::unique_ptr<ByteReader> OpenOwnFileForReading(const std::string& path) {
    return OpenForReading(path);
  }
  // Local date and time of the last write to path, to the second; nullopt when it cannot be read.
  virtual std::optional<LocalDateTime> ModificationTime(const std::string& path) = 0;
  // A text every spelling of path gives alike, for telling one file by: its device and file
  // number when it exists, else its full path with every link, "." and ".." resolved.
  virtual std::string FileIdentity(const std::string& path) = 0;
  // Makes the file at path hold bytes, in one step: a reader finds the old text or the new, also
  // after a crash (a temporary file beside it, written to disk, renamed over it). False, with the
  // file as it was, when it cannot.
  virtual bool ReplaceWholeFile(const std::string& path, std::string_view bytes) = 0;
  // Mends what saves of path cut short by a crash left: an in-place write is finished from its
  // journal, unless the file was changed since; the temporary files beside it are removed (ours
  // alone: our name pattern, ordinary files of this user). Only for a file no one else of us writes
  // at the time.
  virtual void RecoverInterruptedSaves(const std::string& path) = 0;
};

// The edition's real file system.
std::unique_ptr<FileSystem> MakeSystemFileSystem();

}  // namespace norvalume::system

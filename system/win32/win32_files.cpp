// File facilities on Win32: wide-character paths, the ordinary-file test as the run time's
// directory search with no attributes gives it (no directories, devices, hidden or system files),
// and local modification times with the daylight-saving rule of the file's own date.
#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "system/debug_log.h"
#include "system/file_system.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {
namespace {

// One of these bits is enough to rule a path out. Examine tests them by name, OpenForReading once
// more on the open handle.
constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// What the local clock showed at written, with the daylight-saving rule of that date.
std::optional<LocalDateTime> LocalTimeOf(const FILETIME& written) {
  // Goes through UTC because SystemTimeToTzSpecificLocalTime applies the rule of the date it is
  // given: a file written in July shows summer time even when looked at in January. The null zone
  // means the system's current one.
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&written, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return std::nullopt;
  }
  return LocalDateTime{local.wYear, local.wMonth,  local.wDay,
                       local.wHour, local.wMinute, local.wSecond};
}

// Size and write time each arrive as two 32-bit halves: a high half of 1 and a low half of 0 is 4
// GiB. The time stays in the file system's 100 ns ticks, so the stamp still holds one when the
// local time cannot be worked out.
FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileStamp{
      (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime),
      LocalTimeOf(info.ftLastWriteTime)};
}

// Owns the handle from construction on and closes it once, hence no copying. The path serves only
// the log messages.
class HandleReader final : public ByteReader {
 public:
  HandleReader(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~HandleReader() override { CloseHandle(h_); }
  HandleReader(const HandleReader&) = delete;
  HandleReader& operator=(const HandleReader&) = delete;

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, and a plain cast would turn 4 GiB into 0. Capped at 1 GiB, so
    // a caller must accept fewer bytes than it asked for.
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(h_, buffer, want, &got, nullptr)) {
      LogSystemError("reading " + path_);
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }

  // The file's state as the open found it: the first stamp asked for.
  void Opened(const BY_HANDLE_FILE_INFORMATION& info) { opened_ = StampOf(info); }

  std::optional<FileStamp> Stamp() override {
    // The stamp taken at opening is handed out once; later calls ask the handle again, so
    // comparing the two shows a change made in between.
    if (opened_) return std::exchange(opened_, std::nullopt);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h_, &info)) return std::nullopt;
    return StampOf(info);
  }

  std::ptrdiff_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    // The offset travels in the OVERLAPPED halves. On this synchronous handle the read still moves
    // the file position, so a following Read goes on from where this one ended.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(h_, buffer, want, &got, &at)) {
      // With an offset, ReadFile reports the end of the file as an error; 0 makes it look the same
      // as in Read.
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      LogSystemError("reading " + path_);
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }

 private:
  HANDLE h_;
  std::string path_;
  std::optional<FileStamp> opened_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::string ProgramDirectory() override {
    const std::string file = ProgramFile("x");
    // Cuts the backslash and the "x": C:\App\x becomes C:\App.
    return file.substr(0, file.size() - 2);
  }

  bool IsDirectory(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(win32::Wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool IsWritable(const std::string& path) override {
    const DWORD a = GetFileAttributesW(win32::Wide(path).c_str());
    // Judged by the read-only attribute alone; a missing path gives false.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) == 0;
  }

  // The Windows edition is portable: its settings stay beside the program.
  std::string UserConfigFolder() override { return {}; }

  bool CreateCopy(const std::string& path, const std::string& source) override {
    // TRUE makes the copy fail when path already exists, so an existing file is never overwritten.
    if (CopyFileW(win32::Wide(source).c_str(), win32::Wide(path).c_str(), TRUE)) return true;
    LogSystemError("copying " + source + " to " + path);
    return false;
  }

  std::string ProgramFile(std::string_view name) override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      // A path that does not fit is cut and the buffer's size returned, so n equal to the size
      // means trying again with 520, then 1040 characters. A failed call returns 0, which ends the
      // loop with an empty path and so the folder ".".
      if (n < path.size()) {
        path.resize(n);
        break;
      }
      path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring dir = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    return win32::Utf8(dir) + "\\" + std::string(name);
  }

  PathKind Examine(const std::string& path) override {
    if (path.empty()) return PathKind::kNoOrdinaryFile;
    const std::wstring wide = win32::Wide(path);
    const DWORD a = GetFileAttributesW(wide.c_str());
    if (a != INVALID_FILE_ATTRIBUTES)
      return (a & kNotOrdinary) == 0 ? PathKind::kOrdinaryFile : PathKind::kNoOrdinaryFile;
    // Read before any other system call can replace it.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      return PathKind::kUnexaminable;  // wildcards, a bad name, a drive not ready, no network
    // A drive letter that names no drive at all cannot be looked into either.
    if (wide.size() >= 2 && wide[1] == L':' && std::iswalpha(wide[0])) {
      const wchar_t root[] = {wide[0], L':', L'\\', L'\0'};
      if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return PathKind::kUnexaminable;
    }
    return PathKind::kNoOrdinaryFile;
  }

  std::unique_ptr<ByteReader> OpenForReading(const std::string& path) override {
    // Sharing all three kinds of access lets another program write, rename or delete the file
    // while it is being read.
    const HANDLE h =
        CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      // Gone is no failure (the client may be replacing it), nor a folder or a hidden file.
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && Examine(path) == PathKind::kOrdinaryFile) {
        // Examine makes system calls of its own, so the error of the failed open is put back for
        // LogSystemError to report.
        SetLastError(error);
        LogSystemError("opening " + path);
      }
      return nullptr;
    }
    // The reader takes the handle before the checks, so each early return below closes it. The
    // checks ask the handle, not the path, and so concern the very file that was opened.
    auto reader = std::make_unique<HandleReader>(h, path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & kNotOrdinary) != 0)
      return nullptr;
    reader->Opened(info);
    return reader;
  }

  std::optional<LocalDateTime> ModificationTime(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data))
      return std::nullopt;
    return LocalTimeOf(data.ftLastWriteTime);
  }

  std::string FileIdentity(const std::string& path) override {
    const std::wstring wide = win32::Wide(path);
    // No access asked: only the file's identity is read. Folders need the backup flag to open.
    const HANDLE file =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info{};
      const BOOL known = GetFileInformationByHandle(file, &info);
      CloseHandle(file);
      // Two spellings or hard links of one file give the same text. The words "file" and "path"
      // keep the two forms apart; a path's identity changes form once the file exists.
      if (known)
        return "file " + std::to_string(info.dwVolumeSerialNumber) + " " +
               std::to_string((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
    }
    // Not there yet: its full path, in one case, as Windows compares names.
    std::wstring full(32768, L'\0');
    const DWORD n =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // A result of at least the buffer's size is the length needed, not a path; the name as given
    // then stands in.
    if (n == 0 || n >= full.size()) return "path " + path;
    full.resize(n);
    CharUpperBuffW(full.data(), n);
    return "path " + win32::Utf8(full);
  }

  bool ReplaceWholeFile(const std::string& path, std::string_view bytes) override {
    const std::wstring target = win32::Wide(path);
    const std::wstring temp = target + L".new";
    // The new file lies beside the target, so the move is a rename within one folder.
    // CREATE_ALWAYS overwrites a leftover of an earlier save.
    const HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      LogSystemError("making " + path + ".new");
      return false;
    }
    DWORD written = 0;
    // The size test comes before the cast, which would cut a larger count to 32 bits. Flushing
    // before the move keeps the target's name from passing to data not yet on disk.
    bool ok = bytes.size() <= 0xFFFFFFFFu &&
              WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(h);
    if (!ok) LogSystemError("writing " + path + ".new");
    // CloseHandle stands first so that it runs after a failed write too. The handle shares
    // nothing, so it must be closed before the file can be moved or deleted.
    ok = CloseHandle(h) && ok;
    ok = ok && (MoveFileExW(temp.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
                (LogSystemError("replacing " + path), false));
    // After a successful move the temporary name is gone; on failure the target keeps its old
    // content.
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
  }

  void RecoverInterruptedSaves(const std::string& path) override {
    // Windows' own profile functions write in place; only ReplaceWholeFile leaves "path.new".
    const std::wstring temp = win32::Wide(path) + L".new";
    // Only a plain file is removed; a folder or link of that name is left alone.
    const DWORD attributes = GetFileAttributesW(temp.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        DeleteFileW(temp.c_str()))
      LogDebug("removed " + path + ".new, left by a save cut short");
  }
};

}  // namespace

// The class has no fields, so every object made here behaves alike.
std::unique_ptr<FileSystem> MakeSystemFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

}  // namespace norvalume::system

#pragma once
// An in-memory file system for the core and settings tests, with switches for the faults a real
// one can show: a file that cannot be opened, a read that fails part-way, a time that is gone.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/file_system.h"

namespace norvalume::testing {

struct FakeFile {
  std::string content;
  system::LocalDateTime modified{2000, 1, 1, 0, 0, 0};
  bool ordinary = true;           // false: a directory, FIFO or device
  bool unexaminable = false;      // the existence test itself fails
  bool openFails = false;         // exists but cannot be opened
  std::ptrdiff_t failAfter = -1;  // a read error once this many bytes have been read
  bool timeGone = false;          // vanishes before its time is read
  bool sizeKnown = true;          // false: a reader that can only read on (a pipe, say)
  int growsAfterReads = -1;       // the content grows after this many reads, -1 never
  std::string grownBy;            // what it grows by; empty: itself again
  std::size_t chunk = 0;          // largest read; 0 for no limit
  bool writable = true;
};

class FakeFileSystem final : public system::FileSystem {
 public:
  std::map<std::string, FakeFile> files;
  std::string programDirectory = "/opt/norvalume";

  std::string configFolder = "/home/user/.config";

  std::string ProgramFile(std::string_view name) override {
    return programDirectory + "/" + std::string(name);
  }
  std::string ProgramDirectory() override { return programDirectory; }
  bool IsDirectory(const std::string& path) override {
    const auto it = files.find(path);
    return it != files.end() && !it->second.ordinary;
  }
  bool IsWritable(const std::string& path) override {
    return files.count(path) != 0 && files[path].writable;
  }
  std::string UserConfigFolder() override { return configFolder; }
  std::string FileIdentity(const std::string& path) override { return path; }
  bool CreateCopy(const std::string& path, const std::string& source) override {
    const auto from = files.find(source);
    if (files.count(path) != 0 || from == files.end()) return false;
    files[path] = from->second;
    return true;
  }

  system::PathKind Examine(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) return system::PathKind::kNoOrdinaryFile;
    if (it->second.unexaminable) return system::PathKind::kUnexaminable;
    return it->second.ordinary ? system::PathKind::kOrdinaryFile
                               : system::PathKind::kNoOrdinaryFile;
  }

  std::unique_ptr<system::ByteReader> OpenForReading(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end() || !it->second.ordinary || it->second.openFails) return nullptr;
    return std::make_unique<Reader>(it->second);
  }

  std::optional<system::LocalDateTime> ModificationTime(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end() || it->second.timeGone) return std::nullopt;
    return it->second.modified;
  }

  bool ReplaceWholeFile(const std::string& path, std::string_view bytes) override {
    if (files.count(path) != 0 && !files[path].writable) return false;
    ++replacements;
    files[path].content = std::string(bytes);
    return true;
  }
  void RecoverInterruptedSaves(const std::string& path) override { cleaned.push_back(path); }
  int replacements = 0;              // files replaced whole
  std::vector<std::string> cleaned;  // the paths whose leftovers were removed, in order

 private:
  class Reader final : public system::ByteReader {
   public:
    explicit Reader(FakeFile& file) : file_(file) {}
    std::optional<system::FileStamp> Stamp() override {
      if (!file_.sizeKnown) return std::nullopt;
      const system::LocalDateTime& t = file_.modified;
      const std::int64_t written =
          ((((t.year * 13LL + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 +
          t.second;
      return system::FileStamp{
          file_.content.size(), written,
          file_.timeGone ? std::nullopt : std::optional<system::LocalDateTime>(t)};
    }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
      if (offset > file_.content.size()) return 0;
      const auto at = static_cast<std::size_t>(offset);
      if (file_.failAfter >= 0) return -1;  // a file whose reads fail fails from either end
      std::size_t n = std::min(size, file_.content.size() - at);
      if (file_.chunk != 0) n = std::min(n, file_.chunk);
      std::memcpy(buffer, file_.content.data() + at, n);
      if (file_.growsAfterReads >= 0 && --file_.growsAfterReads < 0)
        file_.content += file_.grownBy.empty() ? file_.content : file_.grownBy;
      return static_cast<std::ptrdiff_t>(n);
    }
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
      if (file_.failAfter >= 0 && static_cast<std::ptrdiff_t>(at_) >= file_.failAfter) return -1;
      std::size_t n = std::min(size, file_.content.size() - at_);
      if (file_.chunk != 0) n = std::min(n, file_.chunk);
      if (file_.failAfter >= 0) n = std::min(n, static_cast<std::size_t>(file_.failAfter) - at_);
      std::memcpy(buffer, file_.content.data() + at_, n);
      at_ += n;
      return static_cast<std::ptrdiff_t>(n);
    }

   private:
    FakeFile& file_;
    std::size_t at_ = 0;
  };
};

}  // namespace norvalume::testing

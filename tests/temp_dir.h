#pragma once
// A temporary directory for tests that need real files, and a file system whose program directory
// is that directory.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "system/file_system.h"

namespace norvalume::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      const auto candidate =
          std::filesystem::temp_directory_path() / ("norvalume-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate.generic_string();
        return;
      }
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name = "") const {
    return name.empty() ? path_ : path_ + "/" + name;
  }

  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

// Sets a file's modification time, in seconds since 1970 (UTC).
inline void SetModified(const std::string& path, long long seconds) {
  const std::chrono::sys_seconds when{std::chrono::seconds{seconds}};
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

// The real file system, with the program directory moved to dir.
class ProgramDirFileSystem final : public system::FileSystem {
 public:
  explicit ProgramDirFileSystem(std::string dir)
      : dir_(std::move(dir)), real_(system::MakeSystemFileSystem()) {}
  std::string ProgramFile(std::string_view name) override { return dir_ + "/" + std::string(name); }
  std::string ProgramDirectory() override { return dir_; }
  bool IsDirectory(const std::string& path) override { return real_->IsDirectory(path); }
  bool IsWritable(const std::string& path) override { return real_->IsWritable(path); }
  std::string UserConfigFolder() override { return dir_ + "/config"; }
  bool CreateCopy(const std::string& path, const std::string& source) override {
    return real_->CreateCopy(path, source);
  }
  system::PathKind Examine(const std::string& path) override { return real_->Examine(path); }
  std::unique_ptr<system::ByteReader> OpenForReading(const std::string& path) override {
    return real_->OpenForReading(path);
  }
  std::optional<system::LocalDateTime> ModificationTime(const std::string& path) override {
    return real_->ModificationTime(path);
  }
  std::string FileIdentity(const std::string& path) override { return real_->FileIdentity(path); }
  bool ReplaceWholeFile(const std::string& path, std::string_view bytes) override {
    return real_->ReplaceWholeFile(path, bytes);
  }
  void RecoverInterruptedSaves(const std::string& path) override {
    real_->RecoverInterruptedSaves(path);
  }

 private:
  std::string dir_;
  std::unique_ptr<system::FileSystem> real_;
};

// Runs the test process on UTC so that file times read back as the values set. (Under Wine the
// time zone is the host's, which the test command sets to UTC.)
inline void UseUtc() {
#ifdef _WIN32
  _putenv_s("TZ", "UTC");
  _tzset();
#else
  ::setenv("TZ", "UTC", 1);
  ::tzset();
#endif
}

}  // namespace norvalume::testing

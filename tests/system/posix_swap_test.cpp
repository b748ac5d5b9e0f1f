// Another user who owns the settings file's folder swaps a link to the user's own file in while a
// save runs, or before a save cut short is finished: the user's file is never written.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "system/file_system.h"
#include "system/posix/posix_journal.h"
#include "system/profile.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

// Runs work as nobody, with state as nobody's state folder; whether it ended with 0.
bool AsNobody(const std::string& state, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Root's folder, where nobody may make no file, holding nobody's settings file (so saves are
// written in place); nobody's own file beside, which a link can point to.
struct SharedFolder {
  TempDir dir;
  std::string shared = dir.Path("shared");
  std::string ini = shared + "/Norvalume.ini";
  std::string victim = dir.Path("home/.bashrc");
  std::string state = dir.Path("home/state");
  std::string text;

  explicit SharedFolder(std::size_t lines) {
    fs::create_directories(state);
    fs::create_directory(shared);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(shared.c_str(), 0755);
    text = "[SYSTEM]\nPOSX=1\n";
    for (std::size_t i = 0; i < lines; ++i)
      text += "; the owner's line " + std::to_string(i) + "\n";
    dir.Write("shared/Norvalume.ini", text);
    dir.Write("home/.bashrc", "export PATH\n");
    for (const std::string& p : {dir.Path("home"), state, ini, victim})
      EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    ::chmod(state.c_str(), 0700);
    ::chmod(ini.c_str(), 0666);
  }
  static constexpr char kWanted[] = "[SYSTEM]\nPOSX=2\n";
  // A save of kWanted in place, cut short after its journal was written.
  void CutSaveShort() const {
    ASSERT_TRUE(AsNobody(state, [&] {
      struct stat st {};
      return ::stat(ini.c_str(), &st) == 0 &&
             !system::posix::WriteJournal(ini, st, kWanted).empty();
    }));
  }
  // The next start's recovery, as nobody.
  void NextStart() const {
    EXPECT_TRUE(AsNobody(state, [&] {
      system::MakeSystemFileSystem()->RecoverInterruptedSaves(ini);
      return true;
    }));
  }
  // The owner's swap: a link to the user's file renamed over the settings file.
  void SwapInLink() const {
    const std::string link = shared + "/.swap";
    fs::create_symlink(victim, link);
    ::rename(link.c_str(), ini.c_str());
  }
};

TEST(SaveSwaps, LinkSwappedInDuringAnInPlaceSaveIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  for (int run = 0; run < 10; ++run) {
    SharedFolder folder(100000);  // a few megabytes: the read gives the owner time to swap
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.ini.c_str(), IN_OPEN), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
      ::setenv("XDG_STATE_HOME", folder.state.c_str(), 1);
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      ::_exit(system::ProfileWrite("SYSTEM", "POSX", "99", folder.ini) ? 0 : 1);
    }
    char event[sizeof(inotify_event) + 256];
    ASSERT_GT(::read(watch, event, sizeof event), 0);  // the save opened the file
    folder.SwapInLink();
    int status = 0;
    ::waitpid(saver, &status, 0);
    ::close(watch);
    EXPECT_EQ(TempDir::Contents(folder.victim), "export PATH\n") << "run " << run;
    EXPECT_TRUE(fs::is_symlink(folder.ini));
    if (HasFailure()) break;
  }
}

TEST(SaveSwaps, RecoveryRefusesAFileThatIsNotTheOneItsJournalWasMadeFor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  SharedFolder folder(10);
  folder.CutSaveShort();
  folder.SwapInLink();
  folder.NextStart();
  EXPECT_EQ(TempDir::Contents(folder.victim), "export PATH\n");
  // The journal stays for the file it was made for.
  EXPECT_FALSE(fs::is_empty(folder.state + "/norvalume"));
}

TEST(SaveSwaps, JournalOfTheSameFileIsFinished) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  SharedFolder folder(10);
  folder.CutSaveShort();
  folder.NextStart();
  EXPECT_EQ(TempDir::Contents(folder.ini), SharedFolder::kWanted);
  EXPECT_TRUE(fs::is_empty(folder.state + "/norvalume"));
}

// Windows writes a file of several names in place: every name sees the new text.
TEST(SaveSwaps, HardLinkedSettingsFileIsWrittenForEveryName) {
  TempDir dir;
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\nPOSX=1\n");
  fs::create_hard_link(ini, dir.Path("other.ini"));
  ::setenv("XDG_STATE_HOME", dir.Path("state").c_str(), 1);
  ASSERT_TRUE(system::ProfileWrite("SYSTEM", "POSX", "2", ini));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(TempDir::Contents(dir.Path("other.ini")), "[SYSTEM]\nPOSX=2\n");
  EXPECT_EQ(fs::hard_link_count(ini), 2u);
}

}  // namespace
}  // namespace norvalume

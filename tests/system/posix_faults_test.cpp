// What happens to the files while the program works: another writer rewriting the state file,
// saves killed half-way, a full disk, read-only places.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "core/catalogue.h"
#include "core/number_text.h"
#include "core/state_file.h"
#include "settings/settings.h"
#include "system/file_system.h"
#include "system/profile.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The remainder is taken before 100000 is added, so each text has exactly six digits after the
// point: i = 1 gives 0.107919. Below 64 values the product stays under 900000 and never wraps, so
// no two texts are alike; i = 63 gives 0.598897.
std::string ProgressText(int i) {
  return "0." + std::to_string(100000 + i * 7919 % 900000);
}

TEST(Faults, StateFileRewrittenDuringRefreshes) {
  TempDir dir;
  const std::string path = dir.Path("state.txt");
  constexpr int kValues = 64;
  // Every value a reader may see: a whole value, or what a half-written one reads as.
  std::set<double> seen{0.0};
  for (int i = 0; i < kValues; ++i) {
    const std::string text = ProgressText(i);
    // Prefixes run from the empty string to the whole text, so a file cut after "0.1" is an
    // allowed reading. They go through ParseNumber because the lookup below compares doubles
    // exactly.
    for (std::size_t n = 0; n <= text.size(); ++n) seen.insert(ParseNumber(text.substr(0, n)));
  }
  std::atomic<bool> done{false};
  std::atomic<int> rewrites{0};
  std::thread writer([&] {
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
      // The content is 22 bytes long, with the number starting at byte 13.
      const std::string content =
          "cpu=100\nprog=" + ProgressText(static_cast<int>(random() % kValues)) + "\n";
      // The 4000 rounds give 1000 of each way of rewriting. Every stream is a temporary, closed at
      // the end of its statement, so a round leaves nothing buffered for the next.
      switch (round % 4) {
        case 0:
          std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
          break;  // rewritten in place
        case 1:
          // The cut keeps 0 to 21 of the 22 bytes, so at least the final line feed is lost.
          // Keeping 15 leaves "prog=0.", one of the prefixes in seen.
          std::ofstream(path, std::ios::binary | std::ios::trunc)
              << content.substr(0, random() % content.size());
          break;
        case 2: {  // replaced by rename
          std::ofstream(path + ".new", std::ios::binary) << content;
          // The new file is complete and closed before this, so the rename itself never exposes a
          // partial text.
          fs::rename(path + ".new", path);
          break;
        }
        case 3:
          fs::remove(path);
          std::ofstream(path, std::ios::binary) << content;
          break;  // deleted, re-created
      }
      ++rewrites;
    }
    done = true;
  });
  const auto files = system::MakeSystemFileSystem();
  WorkUnit unit;
  int refreshes = 0;
  // Both conditions must be met: a slow writer is followed to its last round, and a quick one
  // still leaves 1000 refreshes.
  while (!done || refreshes < 1000) {
    // The previous unit goes back in, so whatever one refresh leaves in it meets the next state of
    // the file.
    unit = ReadStateFile(path, *files, unit);
    const std::string finish = FinishTimeText(unit, path, *files);
    ++refreshes;
    const double progress = ProgressValue(unit.progress);
    ASSERT_TRUE(seen.count(progress) == 1) << "progress " << progress << " was never in the file";
    // A refresh that meets a cut or missing file may have no finishing time to give; otherwise the
    // text must be exactly 16 bytes.
    ASSERT_TRUE(finish == Say(Text::kCannotCalculate) || finish.size() == 16) << finish;
  }
  writer.join();
  EXPECT_EQ(rewrites, 4000);
  EXPECT_GE(refreshes, 1000);
}

TEST(Faults, StateFilesThatCannotBeRead) {
  TempDir dir;
  const auto files = system::MakeSystemFileSystem();
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);  // no writer: opening it would block
  fs::create_directory(dir.Path("dir"));
  // Nothing called "nowhere" is made, so the link exists but leads to no file.
  fs::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
  for (const char* name : {"fifo", "dir", "dangling"}) {
    const WorkUnit unit = ReadStateFile(dir.Path(name), *files, {0.5, 0});
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(unit.progress)) << name;  // as if missing
    EXPECT_EQ(FinishTimeText(unit, dir.Path(name), *files), Say(Text::kCannotCalculate)) << name;
  }
}

// Saves the two texts in turn, for ever; the test kills it.
[[noreturn]] void SaveForEver(const std::string& ini) {
  for (int i = 0;; ++i) {
    const bool even = i % 2 == 0;
    // All four values differ between even and odd turns, so a file mixing two saves would equal
    // neither expected text.
    SaveSettings(ini, {StartPosition{even ? 1500 : 3000, even ? 4500 : 6000}, even ? 5 : 20,
                       even ? "/data/a.txt" : "/data/b.txt"});
  }
}

TEST(Faults, SaveKilledAtRandomMomentsLeavesOldOrNewText) {
  TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  const std::string old = "; mine\r\n[SYSTEM]\r\nPOSX=1\r\nPOSY=2\r\nBITBLT=1\r\n";
  // POSX and POSY change where they stand, the user's comment and BITBLT stay, and the two keys
  // the old text lacks follow at the end.
  const std::string a =
      "; "
      "mine\r\n[SYSTEM]\r\nPOSX=1500\r\nPOSY=4500\r\nBITBLT=1\r\nPAUSEMIN=5\r\nFILE=/data/"
      "a.txt\r\n";
  const std::string b =
      "; "
      "mine\r\n[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nBITBLT=1\r\nPAUSEMIN=20\r\nFILE=/data/"
      "b.txt\r\n";
  dir.Write("Norvalume.ini", old);
  std::mt19937 random(11);
  std::set<std::string> outcomes;
  // The file is not reset between kills: each child starts from what the last one left, so the old
  // text can only be seen until a first save lands.
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // SaveForEver never returns, so the child cannot run on into the rest of the test.
    if (child == 0) SaveForEver(ini);
    ::usleep(static_cast<useconds_t>(random() % 4000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so nothing can change the file while it is read.
    const std::string text = TempDir::Contents(ini);
    ASSERT_TRUE(text == old || text == a || text == b) << "after kill " << kill << ":\n" << text;
    outcomes.insert(text);
  }
  EXPECT_GE(outcomes.size(), 2u);  // the kills did land both before and after saves
}

// A settings file others share: its folder root's, where the user (nobody) may make no file, the
// file nobody's. Saves are written in place, through a journal in nobody's state folder; kills at
// random moments of them, each followed by the next start's recovery, leave the old text or a new
// one, never a torn one. Gives the kills that landed inside a write.
int KillInPlaceSaves(const std::string& old, const std::string& a, const std::string& b, int kills,
                     int longestMicroseconds) {
  constexpr uid_t kNobody = 65534;
  TempDir dir;
  const std::string ini = dir.Write("Norvalume.ini", old);
  const std::string state = dir.Path("state");
  fs::create_directory(state);
  // ASSERT macros need a function returning void; this one returns a count, so it uses EXPECT and
  // leaves the loop itself after a failure.
  EXPECT_EQ(::chown(state.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(::chmod(state.c_str(), 0700), 0);
  EXPECT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  // Only the parent returns from this, with the child's id; the child leaves through _exit, and
  // its changed environment and user die with it.
  const auto asNobody = [&](auto work) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      // The group goes first: once the user is nobody, the process may no longer change its group.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
      work();
      ::_exit(0);
    }
    return child;
  };
  std::mt19937 random(17);
  int torn = 0;
  std::set<std::string> outcomes;
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t saver = asNobody([&] { SaveForEver(ini); });
    ::usleep(static_cast<useconds_t>(random() % longestMicroseconds));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    // Read between the kill and the recovery, the only moment a torn file can be seen. It is
    // counted, not failed.
    const std::string before = TempDir::Contents(ini);
    if (before != old && before != a && before != b) ++torn;
    // Recovery needs the same user and XDG_STATE_HOME as the saver, or it would look for the
    // journal elsewhere.
    const pid_t next =
        asNobody([&] { system::MakeSystemFileSystem()->RecoverInterruptedSaves(ini); });
    ::waitpid(next, nullptr, 0);
    const std::string text = TempDir::Contents(ini);
    // The message gives size and NUL position instead of the text, which can be megabytes long.
    EXPECT_TRUE(text == old || text == a || text == b)
        << "after kill " << kill << ", " << text.size() << " bytes, NUL at " << text.find('\0');
    if (::testing::Test::HasFailure()) break;
    outcomes.insert(text);
  }
  EXPECT_GE(outcomes.size(), 2u);  // the kills landed before and after saves
  return torn;
}

TEST(Faults, InPlaceSavesKilledAtRandomMomentsAreFinishedAtTheNextStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const auto texts = [](const std::string& userLines) {
    const auto save = [&](const char* values) { return userLines + "[SYSTEM]\r\n" + values; };
    return std::array<std::string, 3>{
        save("POSX=1\r\nPOSY=2\r\nBITBLT=1\r\n"),
        save("POSX=1500\r\nPOSY=4500\r\nBITBLT=1\r\nPAUSEMIN=5\r\nFILE=/data/a.txt\r\n"),
        save("POSX=3000\r\nPOSY=6000\r\nBITBLT=1\r\nPAUSEMIN=20\r\nFILE=/data/b.txt\r\n")};
  };
  const auto small = texts("; mine\r\n");
  // Saves of this much text take longer, giving kills more chance to land inside a write. Numbered
  // lines make a misplaced piece show up in the comparison.
  std::string many;
  for (int line = 0; many.size() < 3'600'000; ++line)
    many += "; the user's line " + std::to_string(line) + ", kept whole\r\n";
  const auto large = texts(many);
  const int smallTorn = KillInPlaceSaves(small[0], small[1], small[2], 700, 3000);
  // The delay before a kill ranges up to 150 ms here against 3 ms for the small file, to match the
  // slower saves.
  const int largeTorn = KillInPlaceSaves(large[0], large[1], large[2], 300, 150000);
  // The torn counts depend on timing, so they are printed and not checked.
  std::printf(
      "in-place kills that tore the file until the next start: %d of 700 small, %d of 300 of "
      "3.6 MB\n",
      smallTorn, largeTorn);
}

// A small file system of its own, or a skip where this machine may not mount one.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=16k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    // TearDown runs even after a skip in SetUp, so this flag keeps it from unmounting what was
    // never mounted.
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount(dir.Path().c_str());
  }
  TempDir dir;
  bool mounted = false;
};

TEST_F(SmallDisk, FullDiskLeavesTheFileAsItWas) {
  // The padding brings the file to 4020 bytes, so a second copy beside it needs real room on the
  // 16 KiB disk.
  const std::string old = "[SYSTEM]\r\nPOSX=1\r\n" + std::string(4000, ';') + "\r\n";
  const std::string ini = dir.Write("Norvalume.ini", old);
  {
    std::ofstream fill(dir.Path("fill"), std::ios::binary);
    const std::string block(1024, 'x');
    // Without the flush, a write could succeed into the stream's buffer while the disk was already
    // full. The loop ends at the first block that does not fit.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  EXPECT_FALSE(system::ProfileWriteAll("SYSTEM", {{"POSX", "6300"}, {"POSY", "9450"}}, ini));
  EXPECT_EQ(TempDir::Contents(ini), old);
  // The two entries are the settings file and "fill".
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
            2);  // no leftovers
}

TEST_F(SmallDisk, ReadOnlyDirectoryLeavesTheFileAsItWas) {
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\r\nPOSX=1\r\n");
  // The file has to be written before this remount. A read-only mount stops root too, which
  // permission bits on the folder would not.
  ASSERT_EQ(::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_FALSE(system::ProfileWrite("SYSTEM", "POSX", "2", ini));
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\r\nPOSX=1\r\n");
}

}  // namespace
}  // namespace norvalume

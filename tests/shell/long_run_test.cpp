// A year of one-minute ticks through the real sequence, with the state file changing under it.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fake_platform.h"
#include "shell/gadget.h"
#include "shell/layout.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

long OpenFiles() {
  long n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(LongRun, AYearOfTicks) {
  testing::TempDir dir;
  dir.Write("Norvalume.ini", "[SYSTEM]\r\nPAUSEMIN=7\r\n");
  dir.Write("state.txt", "prog=0.000001\ncpu=1\n");
  testing::ProgramDirFileSystem files(dir.Path());
  testing::FakePlatform platform;
  platform.recording = false;  // a year of refreshes would be a lot of lines
  shell::Gadget gadget(platform, files, "skin", "icon");
  testing::FakeWindow& window = *platform.windows.front();
  gadget.Start();
  ASSERT_EQ(window.clears, 1);
  ASSERT_EQ(window.captionsSet, 1);
  constexpr long kTicks = 525'600;  // a year of minutes
  long fdsAtStart = 0, residentAtStart = 0;
  for (long tick = 1; tick <= kTicks; ++tick) {
    if (tick % 10'080 == 0) {  // the client writes a new state once a week
      dir.Write("state.txt", "cpu=" + std::to_string(tick) + "\nprog=0." +
                                 std::to_string(100000 + tick / 10'080) + "\n");
    }
    const long before = window.captionsSet, clearsBefore = window.clears;
    window.events.OnTimer();
    ASSERT_LE(gadget.TicksSinceRefresh(), 7);
    ASSERT_EQ(window.captionsSet - before, tick % 7 == 0 ? 1 : 0)
        << "tick " << tick;  // every refresh on its tick
    // Drawn again only when the texts changed: the week's new state (10080 is 7 × 1440).
    ASSERT_EQ(window.clears - clearsBefore, tick % 10'080 == 0 ? 1 : 0) << "tick " << tick;
    if (tick == 1000) {
      fdsAtStart = OpenFiles();
      residentAtStart = ResidentKiB();
    }
  }
  EXPECT_EQ(window.captionsSet, 1 + kTicks / 7);
  EXPECT_EQ(window.clears, 1 + kTicks / 10'080);
  EXPECT_EQ(window.captions[shell::kPercentLabel], "10.005%");  // the last week's file
  EXPECT_EQ(OpenFiles(), fdsAtStart);
  EXPECT_LT(ResidentKiB() - residentAtStart, 512);
}

}  // namespace
}  // namespace norvalume

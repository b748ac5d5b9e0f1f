// A year of one-minute ticks through the real sequence, with the state file changing under it.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/monitor.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

// Counts instead of recording, so that a year of refreshes takes no memory of its own.
class CountingWindow final : public StatusWindow {
 public:
  long refreshes = 0;
  std::string label;
  float WindowHeight() override { return 1605; }
  float WindowWidth() override { return 4740; }
  float WindowTop() override { return 0; }
  float WindowLeft() override { return 0; }
  float ScreenHeight() override { return 11520; }
  float ScreenWidth() override { return 15360; }
  bool SetForeColor(std::int32_t) override { return true; }
  bool LoadPicture(const std::string&) override { return false; }
  void ShowMessage(const std::string&) override {}
  void HideMenuRoot() override {}
  void SetSize(float, float) override {}
  void SetPosition(float, float) override {}
  void Show() override {}
  void SetFontSize(float) override {}
  void SetLabelCaption(const std::string& text) override { label = text; }
  void SetBarValue(float) override {}
  void ClearSurface() override { ++refreshes; }
  void DrawBG() override {}
  void SetTextPosition(float, float) override {}
  void Print(const std::string&) override {}
  void RepaintNow() override {}
  void SetTrayIcon(const std::string&) override {}
  void RemoveTrayIcon() override {}
  void SetTopMost(std::int16_t) override {}
  void EndProgram() override {}
};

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
  CountingWindow window;
  Monitor monitor(window, files);
  monitor.Load();
  ASSERT_EQ(window.refreshes, 1);
  constexpr long kTicks = 525'600;  // a year of minutes
  long fdsAtStart = 0, residentAtStart = 0;
  for (long tick = 1; tick <= kTicks; ++tick) {
    if (tick % 10'080 == 0) {  // the client writes a new state once a week
      dir.Write("state.txt", "cpu=" + std::to_string(tick) + "\nprog=0." +
                                 std::to_string(100000 + tick / 10'080) + "\n");
    }
    const long before = window.refreshes;
    monitor.Timer1Tick();
    ASSERT_LE(monitor.Record().nmIntervalCounter, 7);
    ASSERT_EQ(window.refreshes - before, tick % 7 == 0 ? 1 : 0)
        << "tick " << tick;  // every refresh on its tick
    if (tick == 1000) {
      fdsAtStart = OpenFiles();
      residentAtStart = ResidentKiB();
    }
  }
  EXPECT_EQ(window.refreshes, 1 + kTicks / 7);
  EXPECT_EQ(window.label, "10.005%");  // the last week's file
  EXPECT_EQ(OpenFiles(), fdsAtStart);
  EXPECT_LT(ResidentKiB() - residentAtStart, 512);
}

}  // namespace
}  // namespace norvalume

/*
 * Drives a Monitor through loading, timer ticks and unloading, with settings and state files in a
 * temporary directory and a fake window that records each call as a line of text. The tests
 * compare those lines, so both the order and the wording of what reaches the window count. A
 * refresh is recognised by its ClearSurface call. Load comes first, since it reads the settings
 * and does the first refresh; tests of later steps clear the record before acting.
 */
#include "core/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_status_window.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::FakeStatusWindow;
using testing::ProgramDirFileSystem;
using testing::TempDir;
using Calls = std::vector<std::string>;

constexpr long kY2k = 946684800;  // 2000/01/01 00:00:00 UTC

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest() : files(dir.Path()), monitor(window, files) { testing::UseUtc(); }

  // Fixes the file's modification time as well, because the finish time is reckoned from it:
  // without that the expected texts would change with the clock.
  void WriteState(const std::string& content) {
    dir.Write("state.txt", content);
    testing::SetModified(dir.Path("state.txt"), kY2k);
  }
  // Number of refreshes in the recorded calls.
  std::ptrdiff_t Refreshes() const {
    return std::count(window.calls.begin(), window.calls.end(), "ClearSurface");
  }

  // Members are built in this order and destroyed in reverse: files needs the directory's path,
  // and monitor needs window and files, so monitor must stay last.
  TempDir dir;
  ProgramDirFileSystem files;
  FakeStatusWindow window;
  Monitor monitor;
};

TEST_F(MonitorTest, MissingSettingsFileShowsOnlyTheMessage) {
  WriteState("prog=0.25\ncpu=3600\n");
  monitor.Load();
  const Calls expected{
      "HideMenuRoot",
      "ShowMessage うぐぅ…探してるのに iniファイルが見つからないの…\r\nどこかに落ちてない？",
      "EndProgram"};
  EXPECT_EQ(window.calls, expected);
  // Nothing runs afterwards, and no settings file appeared.
  for (int i = 0; i < 20; ++i) monitor.Timer1Tick();
  monitor.Unload();
  EXPECT_EQ(window.calls, expected);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Norvalume.ini")));
  // A directory of that name does not count as the settings file.
  std::filesystem::create_directory(dir.Path("Norvalume.ini"));
  // A new window, so that the EndProgram recorded by the first monitor cannot satisfy the check.
  FakeStatusWindow other;
  Monitor second(other, files);
  second.Load();
  EXPECT_EQ(other.calls.back(), "EndProgram");
}

TEST_F(MonitorTest, StartUpOrderWithTheWorkedExample) {
  // POSX is the top and POSY the left, as the expected SetPosition line shows; swapping them would
  // move the windows of users with saved settings.
  dir.Write("Norvalume.ini", "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n");
  WriteState("prog=0.25\r\ncpu=3600\r\n");
  monitor.Load();
  // A quarter done in 3600 s makes 3600 / 0.25 = 14400 s in all, so 10800 s remain: three hours
  // after the file's time of 00:00.
  const Calls expected{
      "HideMenuRoot",
      "DrawBG",
      "SetSize 2250x710",
      "SetPosition top 3000 left 6000",
      "Show",
      "SetFontSize 9",
      "SetTrayIcon ",
      "Label 25.000%",
      "Bar 25",
      "SetTrayIcon [FinTime:2000/01/01 03:00][Now:25.%]",
      "ClearSurface",
      "DrawBG",
      "TextPosition 500,40",
      "Print Fin: 2000/01/01 03:00",
      "SetTopMost 1",
      "RepaintNow",
  };
  EXPECT_EQ(window.calls, expected);
  EXPECT_EQ(monitor.Record().nmIntervalCounter, 0);
  EXPECT_EQ(monitor.Record().m_stStateFileName, dir.Path("state.txt"));
}

TEST_F(MonitorTest, EmptySettingsFileAndNoStateFile) {
  dir.Write("Norvalume.ini", "");
  monitor.Load();
  // Centred by the design size on a 1024 × 768 screen: top 4958, left 5310.
  EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "SetPosition top 4958 left 5310"),
            window.calls.end());
  // Skips the seven start-up calls, up to the empty SetTrayIcon, and takes the seven of the
  // refresh, leaving out SetTopMost and RepaintNow.
  const Calls refresh(window.calls.begin() + 7, window.calls.begin() + 14);
  const Calls expected{"Label 0.000%",
                       "Bar 0",
                       "SetTrayIcon [FinTime:Can't calculation][Now:0.%]",
                       "ClearSurface",
                       "DrawBG",
                       "TextPosition 500,40",
                       "Print Fin: Can't calculation"};
  EXPECT_EQ(refresh, expected);
  // The default interval is 10: the first periodic refresh follows the tenth tick.
  for (int tick = 1; tick <= 9; ++tick) monitor.Timer1Tick();
  // This one is the refresh done by Load; the nine ticks have added none.
  EXPECT_EQ(Refreshes(), 1);
  monitor.Timer1Tick();
  EXPECT_EQ(Refreshes(), 2);
  EXPECT_EQ(monitor.Record().nmIntervalCounter, 0);
}

TEST_F(MonitorTest, RefreshEveryIntervalTicks) {
  // Zero and negative intervals refresh on every tick, and 7.5 is rounded to 8, so its only
  // refresh in nine ticks is at the eighth.
  const struct {
    const char* pauseMin;
    std::vector<int> refreshedAfter;  // tick numbers, of the first nine
  } cases[] = {
      {"3", {3, 6, 9}},
      {"1", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"0", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"-5", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"7.5", {8}},
  };
  for (const auto& c : cases) {
    dir.Write("Norvalume.ini", std::string("[SYSTEM]\nPAUSEMIN=") + c.pauseMin + "\n");
    // A new window and monitor for each case, so that neither the counter nor the recorded calls
    // carry over.
    FakeStatusWindow w;
    Monitor m(w, files);
    m.Load();
    std::vector<int> refreshed;
    for (int tick = 1; tick <= 9; ++tick) {
      const auto before = std::count(w.calls.begin(), w.calls.end(), "ClearSurface");
      m.Timer1Tick();
      if (std::count(w.calls.begin(), w.calls.end(), "ClearSurface") > before) {
        refreshed.push_back(tick);
        EXPECT_EQ(m.Record().nmIntervalCounter, 0);
      }
      // The interval can be negative, as with -5, while the counter rests at 0 after a refresh;
      // hence the floor of 0.
      EXPECT_LE(m.Record().nmIntervalCounter, std::max(m.Record().m_nmPauseMin, 0));
    }
    EXPECT_EQ(refreshed, c.refreshedAfter) << c.pauseMin;
  }
}

TEST_F(MonitorTest, RefreshFollowsTheFileAndKeepsValuesOfAnEmptyOne) {
  dir.Write("Norvalume.ini", "[SYSTEM]\nPAUSEMIN=1\n");
  WriteState("prog=0.3\ncpu=100\n");
  monitor.Load();
  // An empty file leaves the 30% already read in place, whereas the missing file further down sets
  // the progress back to 0.
  WriteState("");
  window.calls.clear();
  monitor.Timer1Tick();
  EXPECT_EQ(window.calls.at(0), "Label 30.000%");
  std::filesystem::remove(dir.Path("state.txt"));
  window.calls.clear();
  monitor.Timer1Tick();
  EXPECT_EQ(window.calls.at(0), "Label 0.000%");
  WriteState("prog=0.123456\ncpu=1\n");
  window.calls.clear();
  monitor.Timer1Tick();
  EXPECT_EQ(window.calls.at(0), "Label 12.346%");
  EXPECT_EQ(window.calls.at(1), "Bar 12.3456");
  // Compares only the last 13 characters, the length of "[Now:12.346%]", leaving out the finish
  // time before them.
  EXPECT_EQ(window.calls.at(2).substr(window.calls.at(2).size() - 13), "[Now:12.346%]");
}

TEST_F(MonitorTest, ShutdownRemovesTheIconThenSaves) {
  const std::string ini =
      dir.Write("Norvalume.ini", "; mine\r\n[SYSTEM]\r\nBITBLT=1\r\n\r\n[OTHER]\r\nX=1\r\n");
  monitor.Load();
  // Unload takes the position from the window, not from the settings read at the start, so top is
  // saved as POSX=4500 and left as POSY=-30.
  window.top = 4500;  // dragged
  window.left = -30;
  window.calls.clear();
  monitor.Unload();
  EXPECT_EQ(window.calls, (Calls{"RemoveTrayIcon", "EndProgram"}));
  // The missing keys join the end of their own section, ahead of the blank line, with the values
  // in use: the default interval of 10 and the default state file. Other sections, the comment and
  // BITBLT stay as they were.
  std::string expected =
      "; mine\r\n[SYSTEM]\r\nBITBLT=1\r\nPOSX=4500\r\nPOSY=-30\r\nPAUSEMIN=10\r\nFILE=" +
      dir.Path("state.txt") + "\r\n\r\n[OTHER]\r\nX=1\r\n";
  std::string saved = testing::TempDir::Contents(ini);
#ifdef _WIN32
  // Wine rewrites the whole file without its blank lines; Windows itself edits in place.
  std::erase(expected, '\r');
  std::erase(saved, '\r');
  const auto dropBlankLines = [](std::string& text) {
    // Searches again after each removal, so a run of three line feeds shrinks to two and then to
    // one.
    for (std::size_t at; (at = text.find("\n\n")) != std::string::npos;) text.erase(at, 1);
  };
  dropBlankLines(expected);
  dropBlankLines(saved);
#endif
  EXPECT_EQ(saved, expected);
  // Unloading twice saves once; ticks after the end do nothing.
  monitor.Unload();
  monitor.Timer1Tick();
  EXPECT_EQ(window.calls.size(), 2u);
}

}  // namespace
}  // namespace norvalume

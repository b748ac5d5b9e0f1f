// The gadget's sequence: start-up order, the tick counter and its refreshes, the shutdown.
#include "shell/gadget.h"

#include <string>
#include <vector>

#include "gadget_fixture.h"
#include "shell/layout.h"
#include "system/profile.h"

namespace norvalume::shell {
namespace {

using Calls = std::vector<std::string>;
using testing::TempDir;

class Sequence : public testing::GadgetTest {};

constexpr const char* kPaintSkin = "PaintPicture 3 0,0 2300x750 from 0,0 1890x585";

TEST_F(Sequence, MissingSettingsFileShowsOnlyTheMessage) {
  WriteState("prog=0.25\ncpu=3600\n");
  Start(std::nullopt);
  const Calls expected{
      "MessageBox Norvalume: うぐぅ…探してるのに "
      "iniファイルが見つからないの…\r\nどこかに落ちてない？",
      "EndProgram status 1"};  // a start that failed, for scripts and session managers
  EXPECT_EQ(platform.calls, expected);
  // Nothing runs afterwards, and no settings file appeared.
  for (int i = 0; i < 20; ++i) window->events.OnTimer();
  window->Close();
  EXPECT_EQ(platform.calls, (Calls{expected[0], expected[1], "Close 1"}));
  EXPECT_FALSE(platform.tray->shown);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Norvalume.ini")));
  // A directory of that name does not count as the settings file.
  std::filesystem::create_directory(dir.Path("Norvalume.ini"));
  Start(std::nullopt);
  EXPECT_EQ(platform.calls.back(), "EndProgram status 1");
}

TEST_F(Sequence, StartUpOrderWithTheWorkedExample) {
  WriteState("prog=0.25\r\ncpu=3600\r\n");
  Start("[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n");
  const Calls expected{
      "ClaimSingleInstance",  // the one gadget for this settings file
      kPaintSkin,
      "Move 0,0 2250x710",
      "Move 6000,3000 2250x710",  // "POSX" is the top edge, "POSY" the left
      "Show",
      "FontSize 9",
      "ControlFontSize 1 9",
      "TrayAdd Norvalume",
      "Caption 1 25.000%",
      "BarValue 2 25",
      "TrayTip Norvalume[FinTime:2000/01/01 03:00][Now:25.%]",
      "ClearSurface",
      kPaintSkin,
      "TextPosition 500,40",
      "Print Fin: 2000/01/01 03:00",
      "Stacking topmost",
      "RepaintNow",
  };
  EXPECT_EQ(platform.calls, expected);
  EXPECT_EQ(gadget->TicksSinceRefresh(), 0);
  EXPECT_EQ(gadget->StatePath(), dir.Path("state.txt"));
  EXPECT_TRUE(window->visible);
}

TEST_F(Sequence, EmptySettingsFileAndNoStateFile) {
  Start("");
  // Centred by the design size on a 1024 × 768 screen: top 4958, left 5310.
  EXPECT_TRUE(Called("Move 5310,4958 2250x710"));
  const auto refresh = std::find(platform.calls.begin(), platform.calls.end(), "Caption 1 0.000%");
  ASSERT_NE(refresh, platform.calls.end());
  const Calls expected{"Caption 1 0.000%",
                       "BarValue 2 0",
                       "TrayTip Norvalume[FinTime:Can't calculation][Now:0.%]",
                       "ClearSurface",
                       kPaintSkin,
                       "TextPosition 500,40",
                       "Print Fin: Can't calculation"};
  EXPECT_EQ(Calls(refresh, refresh + 7), expected);
  // The default interval is 10: the first periodic refresh follows the tenth tick.
  // A refresh always sets the percentage; it redraws only what changed.
  for (int tick = 1; tick <= 9; ++tick) gadget->OnMinuteTick();
  EXPECT_EQ(Count("Caption 1 0.000%"), 1);
  gadget->OnMinuteTick();
  EXPECT_EQ(Count("Caption 1 0.000%"), 2);
  EXPECT_EQ(gadget->TicksSinceRefresh(), 0);
}

TEST_F(Sequence, RefreshEveryIntervalTicks) {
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
    Start(std::string("[SYSTEM]\nPAUSEMIN=") + c.pauseMin + "\n");
    std::vector<int> refreshed;
    for (int tick = 1; tick <= 9; ++tick) {
      const auto before = Count("Caption 1 0.000%");
      window->events.OnTimer();
      if (Count("Caption 1 0.000%") > before) {
        refreshed.push_back(tick);
        EXPECT_EQ(gadget->TicksSinceRefresh(), 0);
      }
      EXPECT_LE(gadget->TicksSinceRefresh(), std::max(gadget->RefreshMinutes(), 0));
    }
    EXPECT_EQ(refreshed, c.refreshedAfter) << c.pauseMin;
  }
}

TEST_F(Sequence, RefreshFollowsTheFileAndKeepsValuesOfAnEmptyOne) {
  WriteState("prog=0.3\ncpu=100\n");
  Start("[SYSTEM]\nPAUSEMIN=1\n");
  WriteState("");
  Clear();
  gadget->OnMinuteTick();
  EXPECT_EQ(platform.calls.at(0), "Caption 1 30.000%");
  std::filesystem::remove(dir.Path("state.txt"));
  Clear();
  gadget->OnMinuteTick();
  EXPECT_EQ(platform.calls.at(0), "Caption 1 0.000%");
  WriteState("prog=0.123456\ncpu=1\n");
  Clear();
  gadget->OnMinuteTick();
  EXPECT_EQ(platform.calls.at(0), "Caption 1 12.346%");
  EXPECT_EQ(platform.calls.at(1), "BarValue 2 12.3456");
  EXPECT_EQ(platform.calls.at(2).substr(platform.calls.at(2).size() - 13), "[Now:12.346%]");
}

TEST_F(Sequence, AnUnchangedRefreshDrawsNothingAgain) {
  WriteState("prog=0.3\ncpu=100\n");
  Start("[SYSTEM]\nPAUSEMIN=1\n");
  Clear();
  gadget->OnMinuteTick();  // the file as it was: the same texts
  EXPECT_EQ(platform.calls, (Calls{"Caption 1 30.000%", "BarValue 2 30"}));
  WriteState("prog=0.4\ncpu=100\n");
  Clear();
  gadget->OnMinuteTick();
  EXPECT_TRUE(Called("ClearSurface"));
  EXPECT_EQ(Count("TrayTip Norvalume[FinTime:2000/01/01 00:02][Now:40.%]"), 1);
  // What a screen reader reads follows the drawn finish line.
  EXPECT_EQ(window->accessibleName, "Norvalume");
  EXPECT_EQ(window->accessibleDescription, "作業の進み具合と終了予定。Fin: 2000/01/01 00:02");
  // A new scale draws the same picture again.
  Clear();
  window->events.OnScaleChanged();
  EXPECT_TRUE(Called("ClearSurface"));
  EXPECT_TRUE(Called("Print Fin: 2000/01/01 00:02"));
}

TEST_F(Sequence, TextColourAndSkinMessage) {
  const std::string text = dir.Write("skin.txt", "not a picture");
  const struct {
    std::string colour;
    Calls calls;
  } cases[] = {
      {"65535", {"TextColour 65535", "ControlTextColour 1 65535"}},
      {"abc", {"TextColour 16777215", "ControlTextColour 1 16777215"}},
      {"16777216",
       {"TextColour 16777216 refused", "TextColour 16777215", "ControlTextColour 1 16777215"}},
  };
  for (const auto& c : cases) {
    Start("[SYSTEM]\r\nBGFILE=" + text + "\r\nFORECOLOR=" + c.colour + "\r\n");
    EXPECT_EQ(Calls(platform.calls.begin() + 1, platform.calls.begin() + 1 + c.calls.size()),
              c.calls)
        << c.colour;
    EXPECT_TRUE(Called("MessageBox Norvalume: " + text + "\r\n無効なファイル名です"));
    EXPECT_TRUE(window->visible);  // start-up goes on with the default skin
  }
}

TEST_F(Sequence, ShutdownRemovesTheIconThenSaves) {
  const std::string ini =
      dir.Write("Norvalume.ini", "; mine\r\n[SYSTEM]\r\nBITBLT=1\r\n\r\n[OTHER]\r\nX=1\r\n");
  Start(std::nullopt);
  window->top = 4500;  // dragged
  window->left = -30;
  Clear();
  gadget->OnClosing();
  EXPECT_EQ(platform.calls, (Calls{"TrayRemove", "EndProgram"}));
  std::string expected =
      "; mine\r\n[SYSTEM]\r\nBITBLT=1\r\nPOSX=4500\r\nPOSY=-30\r\nPAUSEMIN=10\r\nFILE=" +
      dir.Path("state.txt") + "\r\n\r\n[OTHER]\r\nX=1\r\n";
  std::string saved = TempDir::Contents(ini);
#ifdef _WIN32
  // Wine rewrites the whole file without its blank lines; Windows itself edits in place.
  std::erase(expected, '\r');
  std::erase(saved, '\r');
  const auto dropBlankLines = [](std::string& text) {
    for (std::size_t at; (at = text.find("\n\n")) != std::string::npos;) text.erase(at, 1);
  };
  dropBlankLines(expected);
  dropBlankLines(saved);
#endif
  EXPECT_EQ(saved, expected);
  // Closing twice saves once; ticks after the end do nothing.
  gadget->OnClosing();
  gadget->OnMinuteTick();
  EXPECT_EQ(platform.calls.size(), 2u);
}

TEST_F(Sequence, AStatePathTooLongToReadIsNeverSavedCut) {
  const std::string longPath = "/" + std::string(system::ProfileValueLimit() + 20, 'p');
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\r\nFILE=" + longPath + "\r\n");
  Start(std::nullopt);
  gadget->OnClosing();
  const std::string saved = TempDir::Contents(ini);
  EXPECT_NE(saved.find("FILE=" + longPath + "\r\n"), std::string::npos) << "the user's line kept";
  EXPECT_NE(saved.find("PAUSEMIN=10"), std::string::npos) << "the rest saved";
}

TEST_F(Sequence, ASecondStartShowsTheFirstAndWritesNothing) {
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\r\nPOSX=3000\r\n");
#ifdef _WIN32
  const std::string leftover = dir.Write("Norvalume.notices.new", "norvalume said 1\n");
#else
  const std::string leftover = dir.Write(".Norvalume.notices.Xy12Zz", "norvalume said 1\n");
#endif
  platform.anotherRunning = true;
  Start(std::nullopt);
  EXPECT_EQ(platform.calls, (Calls{"ClaimSingleInstance: another runs", "EndProgram"}));
  EXPECT_TRUE(files.IsOrdinaryFile(leftover)) << "the running gadget may be writing it";
  EXPECT_FALSE(window->visible);
  EXPECT_FALSE(platform.tray->shown);
  window->Close();
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\r\nPOSX=3000\r\n");
  // The first gadget, asked by a later start: shown and to the front, even from hidden.
  platform.anotherRunning = false;
  Start(std::nullopt);
  EXPECT_EQ(platform.instanceKey.substr(0, 10), "norvalume-");
  EXPECT_FALSE(files.IsOrdinaryFile(leftover)) << "the one gadget: a save cut short left it";
  window->visible = false;
  Clear();
  platform.anotherStart();
  EXPECT_EQ(platform.calls, (Calls{"Show", "BringToFront"}));
  EXPECT_TRUE(window->visible);
  // A gadget that goes gives up its claim, and takes back what the platform would call.
  gadget.reset();
  EXPECT_FALSE(platform.anotherStart);
  EXPECT_FALSE(platform.endRequest);
  EXPECT_FALSE(platform.displayLost);
}

TEST_F(Sequence, AnEndRequestRunsTheExitOnce) {
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\r\n");
  Start(std::nullopt);
  window->left = 7500;  // dragged
  window->top = 3900;
  Clear();
  platform.endRequest();  // SIGTERM, say
  platform.endRequest();  // and a second one during or after it
  EXPECT_EQ(platform.calls, (Calls{"TrayRemove", "EndProgram", "Close 1"}));
  EXPECT_NE(TempDir::Contents(ini).find("POSX=3900\r\nPOSY=7500\r\n"), std::string::npos);
}

TEST_F(Sequence, TheDisplayGoingAwaySavesTheLastPlaceOnce) {
  const std::string ini = dir.Write("Norvalume.ini", "; mine\r\n[SYSTEM]\r\nPAUSEMIN=3\r\n");
  Start(std::nullopt);
  window->left = 7500;
  window->top = 3900;
  Clear();
  platform.displayLost();
  EXPECT_TRUE(platform.calls.empty());  // no window is asked to do anything
  const std::string saved = TempDir::Contents(ini);
  EXPECT_EQ(saved, "; mine\r\n[SYSTEM]\r\nPAUSEMIN=3\r\nPOSX=3900\r\nPOSY=7500\r\nFILE=" +
                       dir.Path("state.txt") + "\r\n");
  window->left = 0;
  platform.displayLost();
  window->Close();
  EXPECT_EQ(TempDir::Contents(ini), saved);
}

TEST_F(Sequence, APlaceTheWindowSystemCannotTellIsNotWrittenOver) {
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n");
  Start(std::nullopt);
  window->positionKnown = false;  // native Wayland
  window->left = 0;
  window->top = 0;
  gadget->OnClosing();
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nPAUSEMIN=10\r\nFILE=" +
                                        dir.Path("state.txt") + "\r\n");
}

TEST_F(Sequence, ASavedPlaceNoScreenShowsIsBroughtBack) {
  const struct {
    const char* settings;
    std::vector<platform::TwipRect> areas;
    float left, top;  // twips, where the window stands once shown
  } cases[] = {
      {"POSX=3000\r\nPOSY=6000", {{0, 0, 15360, 11520}}, 6000, 3000},
      {"POSX=3000\r\nPOSY=37500", {{0, 0, 15360, 11520}}, 15360 - 2250, 3000},
      {"POSX=3000\r\nPOSY=37500", {{0, 0, 28800, 16200}, {28800, 0, 28800, 16200}}, 37500, 3000},
      {"POSX=-20000\r\nPOSY=300", {{0, 0, 15360, 11520}}, 300, 0},
      {"POSX=11000\r\nPOSY=300", {{0, 0, 15360, 10800}}, 300, 10800 - 710},
  };
  for (const auto& c : cases) {
    const std::string body = std::string("[SYSTEM]\r\n") + c.settings + "\r\n";
    platform.screens.clear();
    for (const platform::TwipRect& area : c.areas) platform.screens.push_back({area, area});
    Start(body);
    EXPECT_EQ(window->left, c.left) << c.settings;
    EXPECT_EQ(window->top, c.top) << c.settings;
    EXPECT_EQ(TempDir::Contents(dir.Path("Norvalume.ini")), body);  // the file is not touched
  }
}

TEST_F(Sequence, WithoutATrayMinimiseIsGreyedAndDoesNothing) {
  Start("");
  platform.tray->docked = false;  // no notification area (yet)
  window->events.OnMousePress(0, platform::MouseButton::kRight);
  const int minimise = static_cast<int>(MenuCommand::kMinimise);
  EXPECT_FALSE(window->MenuItemFor(minimise).enabled);
  window->events.OnMenuChoice(minimise);
  EXPECT_TRUE(window->visible);
  platform.tray->docked = true;  // a panel came up
  window->events.OnMousePress(0, platform::MouseButton::kRight);
  EXPECT_TRUE(window->MenuItemFor(minimise).enabled);
  window->events.OnMenuChoice(minimise);
  EXPECT_FALSE(window->visible);
}

TEST_F(Sequence, ClosedDuringStartUpWritesNothing) {
  const std::string text = dir.Write("skin.txt", "not a picture");
  const std::string body = "[SYSTEM]\r\nBGFILE=" + text + "\r\nPAUSEMIN=3\r\n";
  platform.duringMessage = [this] { window->Close(); };  // the window manager closes it
  Start(body);
  EXPECT_TRUE(platform.ended);
  EXPECT_FALSE(window->visible);
  EXPECT_EQ(TempDir::Contents(dir.Path("Norvalume.ini")), body);
}

// A second start while a start-up message is open waits for the window to be placed and skinned.
TEST_F(Sequence, ASecondStartDuringStartUpWaitsForIt) {
  const std::string text = dir.Write("skin.txt", "not a picture");
  bool shownDuringMessage = true;
  platform.duringMessage = [&] {
    platform.anotherStart();
    shownDuringMessage = window->visible || Called("BringToFront");
  };
  Start("[SYSTEM]\r\nBGFILE=" + text + "\r\n");
  EXPECT_FALSE(shownDuringMessage);
  EXPECT_TRUE(window->visible);
  EXPECT_TRUE(Called("BringToFront"));
  EXPECT_EQ(window->width, kWorkingWidth);
}

// The refresh runs off the window's thread: while it is out the gadget goes on (its menu, its
// exit and its save), a tick does not ask again, and a result that comes after the end is dropped.
TEST_F(Sequence, RefreshOutDoesNotHoldTheWindow) {
  WriteState("prog=0.25\r\ncpu=3600\r\n");
  platform.holdBackgroundWork = true;
  Start("[SYSTEM]\r\nPAUSEMIN=1\r\n");
  ASSERT_EQ(platform.heldWork.size(), 1u);
  EXPECT_TRUE(window->visible);  // shown before the first refresh is back
  EXPECT_FALSE(Called("Caption 1 25.000%"));
  EXPECT_TRUE(gadget->Refreshing());
  for (int i = 0; i < 3; ++i) window->events.OnTimer();
  EXPECT_EQ(platform.heldWork.size(), 1u);  // not asked again while one is out

  platform.heldWork.front()()();  // the result comes back to the window's thread
  EXPECT_TRUE(Called("Caption 1 25.000%"));
  EXPECT_TRUE(Called("TrayTip Norvalume[FinTime:2000/01/01 03:00][Now:25.%]"));
  EXPECT_FALSE(gadget->Refreshing());

  window->events.OnTimer();
  ASSERT_EQ(platform.heldWork.size(), 2u);
  gadget->OnClosing();  // the exit does not wait for the refresh out
  EXPECT_TRUE(Called("EndProgram"));
  EXPECT_NE(TempDir::Contents(dir.Path("Norvalume.ini")).find("PAUSEMIN=1"), std::string::npos);
  const auto late = platform.heldWork.back()();
  gadget.reset();
  Clear();
  late();  // after the gadget is gone: nothing happens
  EXPECT_TRUE(platform.calls.empty());
}

// The window waits a moment for the first reading before it shows; one that takes longer leaves a
// neutral state, never a value that could pass for a reading (the design's "100%", an empty bar).
TEST_F(Sequence, ASlowFirstReadingShowsNoValueUntilItIsIn) {
  WriteState("prog=0.25\r\ncpu=3600\r\n");
  platform.holdBackgroundWork = true;
  Start("[SYSTEM]\r\nPAUSEMIN=1\r\n");
  EXPECT_EQ(platform.waitedMilliseconds, 300);
  ASSERT_EQ(platform.heldWork.size(), 1u);
  const auto show = std::find(platform.calls.begin(), platform.calls.end(), "Show");
  const auto waiting = std::find(platform.calls.begin(), platform.calls.end(), "Caption 1 --.---%");
  ASSERT_NE(waiting, platform.calls.end());
  EXPECT_LT(show, waiting);
  EXPECT_TRUE(Called("BarValue 2 0"));
  EXPECT_TRUE(Called("TrayTip Norvalume[FinTime:読込中…][Now:--.---%]"));
  EXPECT_TRUE(Called("Print Fin: 読込中…"));
  EXPECT_FALSE(Called("Caption 1 100%"));

  platform.heldWork.front()()();
  EXPECT_TRUE(Called("Caption 1 25.000%"));
  EXPECT_TRUE(Called("TrayTip Norvalume[FinTime:2000/01/01 03:00][Now:25.%]"));
  EXPECT_TRUE(Called("Print Fin: 2000/01/01 03:00"));
}

TEST_F(Sequence, AFinishedUnitIsToldOnceAndOnlyWhenChosen) {
  for (const std::string notify : {"", "[NOTIFY]\nEVENTS=\n"}) {
    WriteState("prog=0.5\ncpu=100\n");
    Start("[SYSTEM]\nPAUSEMIN=1\n" + notify);
    const auto& told = platform.tray->notifications;
    EXPECT_TRUE(told.empty()) << "the first refresh only sets where the unit stands";
    WriteState("prog=1\ncpu=200\n");
    gadget->OnMinuteTick();
    gadget->OnMinuteTick();
    if (!notify.empty()) {
      EXPECT_TRUE(told.empty()) << "EVENTS= set to nothing says nothing";
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].summary, "Finished: " + dir.Path("state.txt"));
    EXPECT_EQ(told[0].body, "the work unit on this computer");
    EXPECT_EQ(told[0].category, "transfer.complete");
    EXPECT_EQ(told[0].urgency, platform::Notification::Urgency::kNormal);
    EXPECT_EQ(platform.tray->latestEvent, told[0].summary) << "the tip tells it too";
    EXPECT_FALSE(platform.tray->attention) << "a finish is nothing wrong";
  }
}

}  // namespace
}  // namespace norvalume::shell

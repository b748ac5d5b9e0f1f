// The status window and the about box against the fake platform: what each press, menu choice and
// tray press asks of the window system.
#include <string>
#include <vector>

#include "gadget_fixture.h"
#include "shell/about_box.h"
#include "shell/layout.h"
#include "shell/stacking.h"

namespace norvalume::shell {
namespace {

using Calls = std::vector<std::string>;
using platform::MouseButton;
using testing::FakeWindow;
using testing::TempDir;

class ShellTest : public testing::GadgetTest {
 protected:
  void Choose(MenuCommand command) { window->events.OnMenuChoice(static_cast<int>(command)); }
  // The item as the menu shows it when opened now (the opening is not kept among the calls).
  platform::MenuItem Shown(MenuCommand command) {
    const Calls before = platform.calls;
    window->events.OnMenuKey();
    platform.calls = before;
    return window->MenuItemFor(static_cast<int>(command));
  }
};

TEST_F(ShellTest, WindowDesignAndMenu) {
  Start("");
  const platform::WindowDesign& design = window->design;
  EXPECT_EQ(design.width, 4740);
  EXPECT_EQ(design.height, 1605);
  EXPECT_TRUE(design.persistentSurface);
  EXPECT_EQ(design.backColour, 0);
  EXPECT_EQ(design.timerMilliseconds, 60000);
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->captions[kPercentLabel], "0.000%");
}

TEST_F(ShellTest, MenuAsShown) {
  Start("");
  window->events.OnMenuKey();
  const platform::Menu& menu = window->menu;
  ASSERT_EQ(menu.size(), 6u);
  const struct {
    const char* caption;
    bool separator;
    MenuCommand command;
  } items[] = {
      {"常に手前(&T)", false, MenuCommand::kAlwaysOnTop},
      {"最小化(&N)", false, MenuCommand::kMinimise},
      {"", true, {}},
      {"ﾊﾞｰｼﾞｮﾝ情報'(&A)", false, MenuCommand::kVersion},
      {"", true, {}},
      {"終了(&X)", false, MenuCommand::kExit},
  };
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].caption, items[i].caption) << i;
    EXPECT_EQ(menu[i].separator, items[i].separator) << i;
    if (!items[i].separator) {
      EXPECT_EQ(menu[i].command, static_cast<int>(items[i].command)) << i;
    }
    EXPECT_EQ(menu[i].checked, i == 0) << i;  // the window starts always on top
    EXPECT_TRUE(menu[i].enabled) << i;
  }
}

// Where clients take commands, the menu offers an hour's snooze, the GPU's where one computes on
// a GPU, and Resume while one is snoozed; the classic menu above stays as it is.
TEST(StatusMenu, SnoozeAndResumeWhereOffered) {
  const auto captions = [](const sources::HoldOffer& holds) {
    std::vector<std::string> shown;
    for (const platform::MenuItem& item : StatusMenu(true, true, holds))
      shown.push_back(item.separator ? "-" : item.caption);
    return shown;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(captions({}),
            (V{"常に手前(&T)", "最小化(&N)", "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"}));
  EXPECT_EQ(captions({true, false, false}), (V{"常に手前(&T)", "最小化(&N)", "-", "1時間休止(&S)",
                                               "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"}));
  EXPECT_EQ(captions({true, true, true}),
            (V{"常に手前(&T)", "最小化(&N)", "-", "1時間休止(&S)", "GPUを1時間休止(&G)", "再開(&R)",
               "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"}));
  EXPECT_EQ(captions({false, true, true}), captions({}));  // no command is taken without a password
  const platform::Menu menu = StatusMenu(true, true, {true, true, true});
  EXPECT_EQ(menu[5].command, static_cast<int>(MenuCommand::kResume));
}

TEST_F(ShellTest, TrayIconTips) {
  Start("");
  EXPECT_TRUE(Called("TrayAdd Norvalume"));
  EXPECT_EQ(platform.tray->tip, "Norvalume[FinTime:Can't calculation][Now:0.%]");
  // Closing removes the icon before anything is saved.
  Clear();
  Choose(MenuCommand::kExit);
  EXPECT_EQ(platform.calls.front(), "TrayRemove");
  EXPECT_FALSE(platform.tray->shown);
}

TEST_F(ShellTest, DrawSkinBothModes) {
  Start("");
  EXPECT_TRUE(Called("PaintPicture 3 0,0 2300x750 from 0,0 1890x585"));
  EXPECT_FALSE(Called("CopyPicture 3 1890x585 stretched 2300x750"));
  Start("[SYSTEM]\r\nBITBLT=1\r\n");
  // The box's twips used as pixels: 1890 × 585 copied, then stretched over 2300 × 750.
  EXPECT_TRUE(Called("CopyPicture 3 1890x585 stretched 2300x750"));
  EXPECT_FALSE(Called("PaintPicture 3 0,0 2300x750 from 0,0 1890x585"));
}

TEST_F(ShellTest, MousePresses) {
  Start("");
  for (int control : {0, kPercentLabel, kProgressBar}) {
    Clear();
    window->events.OnMousePress(control, MouseButton::kLeft);
    EXPECT_EQ(platform.calls, Calls{"BeginDrag"}) << control;
    Clear();
    window->events.OnMousePress(control, MouseButton::kRight);
    EXPECT_EQ(platform.calls, Calls{"PopupMenu"}) << control;
    Clear();
    window->events.OnMousePress(control, MouseButton::kMiddle);
    EXPECT_TRUE(platform.calls.empty()) << control;
  }
}

TEST_F(ShellTest, TrayPresses) {
  Start("");
  const struct {
    MouseButton button;
    bool visible;
    Calls calls;
  } cases[] = {
      {MouseButton::kLeft, true, {"BringToFront", "RunPendingEvents"}},
      {MouseButton::kLeft, false, {"RunPendingEvents"}},
      {MouseButton::kRight, true, {"BringToFront", "RunPendingEvents", "PopupMenu"}},
      {MouseButton::kRight, false, {"RunPendingEvents", "PopupMenu"}},  // the way back
      {MouseButton::kMiddle, true, {}},
  };
  for (const auto& c : cases) {
    window->visible = c.visible;
    Clear();
    window->events.OnTrayPress(c.button);
    EXPECT_EQ(platform.calls, c.calls) << static_cast<int>(c.button) << " visible " << c.visible;
    EXPECT_EQ(window->visible, c.visible);
  }
}

TEST_F(ShellTest, AlwaysOnTopSwitch) {
  Start("");
  Clear();
  Choose(MenuCommand::kAlwaysOnTop);
  EXPECT_FALSE(Shown(MenuCommand::kAlwaysOnTop).checked);
  EXPECT_EQ(platform.calls, Calls{"Stacking ordinary"});
  // Chosen from the icon's menu while hidden: switches back, and that shows the window.
  Choose(MenuCommand::kMinimise);
  EXPECT_FALSE(window->visible);
  Clear();
  Choose(MenuCommand::kAlwaysOnTop);
  EXPECT_TRUE(Shown(MenuCommand::kAlwaysOnTop).checked);
  EXPECT_EQ(platform.calls, Calls{"Stacking topmost"});
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->left, 5310);  // position kept
  // The stacking modes: 2 is the top of the present band; other numbers make no call.
  Clear();
  EXPECT_TRUE(ApplyStackingMode(*window, 2));
  EXPECT_EQ(platform.calls, Calls{"Stacking top of band"});
  Clear();
  EXPECT_FALSE(ApplyStackingMode(*window, 3));
  EXPECT_FALSE(ApplyStackingMode(*window, -1));
  EXPECT_TRUE(platform.calls.empty());
}

TEST_F(ShellTest, HiddenWindowKeepsRefreshing) {
  Start("[SYSTEM]\r\nPAUSEMIN=1\r\n");
  Choose(MenuCommand::kMinimise);
  dir.Write("state.txt", "prog=0.5\ncpu=60\n");
  Clear();
  window->events.OnTimer();
  EXPECT_FALSE(window->visible);
  EXPECT_EQ(window->captions[kPercentLabel], "50.000%");
  EXPECT_EQ(window->values[kProgressBar], 50);
  EXPECT_EQ(platform.tray->tip.substr(platform.tray->tip.size() - 10), "[Now:50.%]");
  // The icon's right button opens the menu and the window stays hidden.
  window->events.OnTrayPress(MouseButton::kRight);
  EXPECT_EQ(window->popups, 1);
  EXPECT_FALSE(window->visible);
}

TEST_F(ShellTest, AboutBox) {
  Start("");
  const struct {
    std::function<void(FakeWindow&)> close;
    const char* how;
  } closers[] = {
      {[](FakeWindow& box) { box.events.OnKeyPress(); }, "a key"},
      {[](FakeWindow& box) { box.events.OnMousePress(0, MouseButton::kMiddle); },
       "a middle press on the margin"},
      {[](FakeWindow& box) { box.events.OnClick(kAboutNameLabel); }, "a click on a label"},
      {[](FakeWindow& box) { box.events.OnClick(kAboutFrame); }, "a click on the frame"},
  };
  for (const auto& closer : closers) {
    Choose(MenuCommand::kMinimise);  // opened from the icon's menu while hidden
    bool statusHidden = false;
    std::string version, reads;
    float width = 0;
    platform.duringModal = [&](FakeWindow& box) {
      width = box.design.width;
      statusHidden = !window->visible;
      version = box.captions[kAboutVersionLabel];
      reads = box.accessibleName + " / " + box.accessibleDescription;
      box.events.OnMousePress(kAboutWhatLabel, MouseButton::kLeft);  // a press alone on a label
      EXPECT_TRUE(box.loaded);                                       // does not close it
      closer.close(box);
    };
    Clear();
    Choose(MenuCommand::kVersion);
    EXPECT_TRUE(statusHidden) << closer.how;
    EXPECT_EQ(version, "1.20");
    EXPECT_EQ(reads, "Norvalume / SETI@home for DOS 状況表示ツール");  // for screen readers
    EXPECT_TRUE(Called("ShowModal returned")) << closer.how;
    EXPECT_TRUE(window->visible) << closer.how;
    EXPECT_EQ(width, 4455);
  }
  EXPECT_EQ(VersionText({1, 2, 5}), "1.25");
  EXPECT_EQ(VersionText({1, 2, 0}), "1.20");
}

TEST_F(ShellTest, ExitRemovesTheIconSavesThenEnds) {
  Start("[SYSTEM]\r\nBGFILE=\r\n");
  window->left = 750;  // dragged to 50, 20 pixels
  window->top = 300;
  Choose(MenuCommand::kMinimise);
  Clear();
  Choose(MenuCommand::kExit);
  EXPECT_EQ(platform.calls, (Calls{"TrayRemove", "EndProgram", "Close 1"}));
  EXPECT_EQ(TempDir::Contents(dir.Path("Norvalume.ini")),
            "[SYSTEM]\r\nBGFILE=\r\nPOSX=300\r\nPOSY=750\r\nPAUSEMIN=10\r\nFILE=" +
                dir.Path("state.txt") + "\r\n");
  EXPECT_TRUE(platform.ended);
}

}  // namespace
}  // namespace norvalume::shell

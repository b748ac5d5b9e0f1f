#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fake_platform.h"
#include "shell/about_box.h"
#include "shell/form1.h"
#include "shell/layout.h"
#include "shell/stacking.h"
#include "temp_dir.h"

namespace norvalume::shell {
namespace {

using testing::FakeForm;
using testing::FakePlatform;

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : files(dir.Path()) { norvalume::testing::UseUtc(); }

  // Starts the gadget on a settings file with body.
  void Start(const std::string& body) {
    dir.Write("Norvalume.ini", "[SYSTEM]\r\n" + body);
    form1 = std::make_unique<Form1>(platform, files, "skin", "icon");
    window = platform.forms.front();
    form1->Load();
  }
  bool Called(const std::string& call) const {
    return std::find(platform.calls.begin(), platform.calls.end(), call) != platform.calls.end();
  }
  std::string Hwnd() const { return std::to_string(window->hwnd); }
  // The calls since the last Clear(), joined for compact expectations.
  void Clear() { platform.calls.clear(); }

  norvalume::testing::TempDir dir;
  norvalume::testing::ProgramDirFileSystem files;
  FakePlatform platform;
  std::unique_ptr<Form1> form1;
  FakeForm* window = nullptr;
};

TEST_F(ShellTest, WindowDesignAndMenu) {
  Start("");
  const platform::FormDesign& design = window->design;
  EXPECT_EQ(design.width, 4740);
  EXPECT_EQ(design.height, 1605);
  EXPECT_TRUE(design.persistentSurface);
  EXPECT_EQ(design.backColour, 0);
  EXPECT_EQ(design.timerMilliseconds, 60000);
  ASSERT_EQ(design.menu.size(), 6u);
  const char* captions[] = {"常に手前(&T)", "最小化(&N)", "-", "ﾊﾞｰｼﾞｮﾝ情報'(&A)", "-", "終了(&X)"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(design.menu[i].caption, captions[i]);
  EXPECT_TRUE(design.menu[0].checked);
  // Start-up: hidden at the design size until placed by "POSX" (top) and "POSY" (left), then shown.
  EXPECT_TRUE(Called("Move 0,0 2250x710"));
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->captions[kLabel1], "0.000%");
}

TEST_F(ShellTest, StartUpPlacesAddsTheIconRefreshesThenStacks) {
  Start("POSX=3000\r\nPOSY=6000\r\n");
  const auto at = [&](const std::string& call) {
    return std::find(platform.calls.begin(), platform.calls.end(), call) - platform.calls.begin();
  };
  EXPECT_LT(at("Move 6000,3000 2250x710"), at("Show"));
  EXPECT_LT(at("Show"), at("Shell_NotifyIconA 0 Norvalume"));
  EXPECT_LT(at("Shell_NotifyIconA 0 Norvalume"),
            at("Shell_NotifyIconA 1 Norvalume[FinTime:Can't calculation][Now:0.%]"));
  const std::string topmost = "SetWindowPos " + Hwnd() + " -1 0 0 0 0 67";
  EXPECT_LT(at("Shell_NotifyIconA 1 Norvalume[FinTime:Can't calculation][Now:0.%]"), at(topmost));
  EXPECT_LT(at(topmost), at("Refresh"));
  EXPECT_EQ(window->surface, std::vector<std::string>{"Fin: Can't calculation"});
  EXPECT_TRUE(Called("CurrentXY 500,40"));
}

TEST_F(ShellTest, TrayRecord) {
  Start("");
  ASSERT_GE(platform.notifyCalls.size(), 2u);
  const auto& [message, add] = platform.notifyCalls[0];
  EXPECT_EQ(message, platform::kNimAdd);
  EXPECT_EQ(add.cbSize, 88u);
  EXPECT_EQ(add.hWnd, window->hwnd);
  EXPECT_EQ(add.uID, 1u);
  EXPECT_EQ(add.uFlags, 7u);
  EXPECT_EQ(add.uCallbackMessage, 512u);
  EXPECT_EQ(add.hIcon, window->hwnd + 1);
  EXPECT_EQ(std::string(add.szTip, 64), "Norvalume" + std::string(1, '\0') + std::string(54, ' '));
  EXPECT_EQ(platform.notifyCalls[1].first, platform::kNimModify);

  const struct {
    std::size_t textLength;
    std::string field;
  } cases[] = {
      {39, "Norvalume" + std::string(39, 'x') + std::string(1, '\0') + std::string(15, ' ')},
      {54, "Norvalume" + std::string(54, 'x') + std::string(1, '\0')},
      {80, "Norvalume" + std::string(54, 'x') + std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    char szTip[64];
    FillTip("Norvalume" + std::string(c.textLength, 'x'), szTip);
    EXPECT_EQ(std::string(szTip, 64), c.field) << c.textLength;
  }
  // The program keeps characters, not bytes: two-byte characters count once each.
  char szTip[64];
  FillTip("Norvalume" + std::string("é") + std::string(100, 'x'), szTip);
  EXPECT_EQ(szTip[63], '\0');
  // Unloading removes the icon with the record as last filled, a modify's.
  form1->MenuClick(mnExit);
  EXPECT_EQ(platform.notifyCalls.back().first, platform::kNimDelete);
  EXPECT_EQ(std::string(platform.notifyCalls.back().second.szTip),
            "Norvalume[FinTime:Can't calculation][Now:0.%]");
}

TEST_F(ShellTest, DrawBGBothModes) {
  Start("");
  EXPECT_TRUE(Called("PaintPicture 3 0,0 2300x750 from 0,0 1890x585"));
  EXPECT_FALSE(Called("StretchBlt " + std::to_string(window->hwnd + 2) + " 0,0 2300x750 from " +
                      std::to_string(window->hwnd + 13) + " 0,0 1890x585 13369376"));
  platform.forms.clear();
  platform.calls.clear();
  Start("BITBLT=1\r\n");
  const std::string dc = std::to_string(window->hwnd + 2), box = std::to_string(window->hwnd + 13);
  EXPECT_TRUE(Called("BitBlt " + dc + " 0,0 1890x585 from " + box + " 0,0 13369376"));
  EXPECT_TRUE(Called("StretchBlt " + dc + " 0,0 2300x750 from " + box + " 0,0 1890x585 13369376"));
  EXPECT_FALSE(Called("PaintPicture 3 0,0 2300x750 from 0,0 1890x585"));
}

TEST_F(ShellTest, MousePresses) {
  Start("");
  const std::string drag = "SendMessageA " + Hwnd() + " 161 2 &0";
  for (int control : {0, kLabel1, kProgressBar1}) {
    Clear();
    form1->MouseDown(control, 1, 0, 10, 10);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"ReleaseCapture", drag})) << control;
    Clear();
    form1->MouseDown(control, 2, 0, 10, 10);
    EXPECT_EQ(platform.calls, std::vector<std::string>{"PopupMenu"}) << control;
    Clear();
    form1->MouseDown(control, 4, 0, 10, 10);
    EXPECT_TRUE(platform.calls.empty()) << control;
  }
}

TEST_F(ShellTest, IconNotifications) {
  Start("");
  const std::string front = "SetForegroundWindow " + Hwnd();
  const struct {
    float twipsPerPixel;
    int code;
    bool visible;
    std::vector<std::string> calls;
  } cases[] = {
      {15, 513, true, {front, "DoEvents"}},
      {15, 513, false, {"DoEvents"}},
      {15, 516, true, {front, "DoEvents", "PopupMenu"}},
      {15, 516, false, {"DoEvents", "PopupMenu"}},
      {12, 513, true, {front, "DoEvents"}},  // 120 dpi
      {15, 512, true, {}},
      {15, 514, true, {}},
      {15, 515, true, {}},
      {15, 517, true, {}},
      {15, 518, true, {}},
      {15, 519, true, {}},
      {15, 149, true, {}},  // a pointer move over the window itself
  };
  for (const auto& c : cases) {
    platform.twipsPerPixel = c.twipsPerPixel;
    window->visible = c.visible;
    Clear();
    form1->MouseMove(0, 0, static_cast<float>(c.code) * c.twipsPerPixel, 0);
    EXPECT_EQ(platform.calls, c.calls) << c.code << " visible " << c.visible;
    EXPECT_EQ(window->visible, c.visible);
  }
}

TEST_F(ShellTest, AlwaysOnTopSwitch) {
  Start("");
  const std::string ordinary = "SetWindowPos " + Hwnd() + " -2 0 0 0 0 67";
  const std::string topmost = "SetWindowPos " + Hwnd() + " -1 0 0 0 0 67";
  Clear();
  form1->MenuClick(mnAlwaysActive);
  EXPECT_FALSE(window->checked[mnAlwaysActive]);
  EXPECT_EQ(platform.calls, std::vector<std::string>{ordinary});
  // Chosen from the icon's menu while hidden: switches back, and the call shows the window.
  form1->MenuClick(mnMiniSize);
  EXPECT_FALSE(window->visible);
  Clear();
  form1->MenuClick(mnAlwaysActive);
  EXPECT_TRUE(window->checked[mnAlwaysActive]);
  EXPECT_EQ(platform.calls, std::vector<std::string>{topmost});
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->left, 5310);  // position kept
  // Other modes: 2 puts the window at the top of its band; the rest make no call.
  Clear();
  EXPECT_EQ(SetWindowZOrder(platform, *window, 2), 1);
  EXPECT_EQ(platform.calls, std::vector<std::string>{"SetWindowPos " + Hwnd() + " 0 0 0 0 0 67"});
  Clear();
  EXPECT_EQ(SetWindowZOrder(platform, *window, 3), 0);
  EXPECT_EQ(SetWindowZOrder(platform, *window, -1), 0);
  EXPECT_TRUE(platform.calls.empty());
}

TEST_F(ShellTest, HiddenWindowKeepsRefreshing) {
  Start("PAUSEMIN=1\r\n");
  form1->MenuClick(mnMiniSize);
  dir.Write("state.txt", "prog=0.5\ncpu=60\n");
  Clear();
  form1->Timer();
  EXPECT_FALSE(window->visible);
  EXPECT_EQ(window->captions[kLabel1], "50.000%");
  EXPECT_EQ(window->values[kProgressBar1], 50);
  EXPECT_EQ(platform.notifyCalls.back().first, platform::kNimModify);
  // The icon's right button opens the menu and the window stays hidden.
  form1->MouseMove(0, 0, 516 * 15, 0);
  EXPECT_EQ(window->popups, 1);
  EXPECT_FALSE(window->visible);
}

TEST_F(ShellTest, AboutBox) {
  Start("");
  const struct {
    std::function<void(FakeForm&)> close;
    const char* how;
  } closers[] = {
      {[](FakeForm& box) { box.events.KeyDown(112, 0); }, "F1"},
      {[](FakeForm& box) { box.events.KeyDown(16, 1); }, "a lone shift"},
      {[](FakeForm& box) { box.events.MouseDown(0, 4, 0, 30, 30); },
       "a middle press on the margin"},
      {[](FakeForm& box) { box.events.Click(kAboutLabel2); }, "a click on a label"},
      {[](FakeForm& box) { box.events.Click(kFrame1); }, "a click on the frame"},
  };
  for (const auto& closer : closers) {
    form1->MenuClick(mnMiniSize);  // opened from the icon's menu while hidden
    bool statusHidden = false;
    std::string version;
    float width = 0;
    platform.duringModal = [&](FakeForm& box) {
      width = box.design.width;
      statusHidden = !window->visible;
      version = box.captions[kAboutLabel3];
      box.events.MouseDown(kAboutLabel1, 1, 0, 0, 0);  // a press alone on a label does not close it
      EXPECT_TRUE(box.loaded);
      closer.close(box);
    };
    Clear();
    form1->MenuClick(mnVersion);
    EXPECT_TRUE(statusHidden) << closer.how;
    EXPECT_EQ(version, "1.20");
    EXPECT_TRUE(Called("ShowModal returned")) << closer.how;
    EXPECT_TRUE(window->visible) << closer.how;
    EXPECT_EQ(width, 4455);
  }
  EXPECT_EQ(VersionText({1, 2, 5}), "1.25");
  EXPECT_EQ(VersionText({1, 2, 0}), "1.20");
}

TEST_F(ShellTest, ExitRemovesTheIconSavesThenEnds) {
  Start("BGFILE=\r\n");
  window->left = 750;  // dragged to 50, 20 pixels
  window->top = 300;
  form1->MenuClick(mnMiniSize);
  Clear();
  form1->MenuClick(mnExit);
  ASSERT_EQ(platform.calls.size(), 3u);
  EXPECT_EQ(platform.calls[0].substr(0, 19), "Shell_NotifyIconA 2");
  EXPECT_EQ(platform.calls[1], "End");
  EXPECT_EQ(norvalume::testing::TempDir::Contents(dir.Path("Norvalume.ini")),
            "[SYSTEM]\r\nBGFILE=\r\nPOSX=300\r\nPOSY=750\r\nPAUSEMIN=10\r\nFILE=" +
                dir.Path("state.txt") + "\r\n");
  EXPECT_TRUE(platform.ended);
}

TEST_F(ShellTest, SkinMessages) {
  const std::string text = dir.Write("skin.txt", "not a picture");
  Start("BGFILE=" + text + "\r\nFORECOLOR=65535\r\n");
  EXPECT_TRUE(Called("MessageBox Norvalume: " + text + "\r\n無効なファイル名です"));
  EXPECT_TRUE(Called("ForeColour 65535"));
  EXPECT_TRUE(Called("ControlForeColour 1 65535"));
  EXPECT_TRUE(window->visible);  // start-up goes on
}

}  // namespace
}  // namespace norvalume::shell

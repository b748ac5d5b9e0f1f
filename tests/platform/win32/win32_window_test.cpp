// The Windows edition's windows and icon on a real desktop (the Windows end-to-end test runs this
// on its Xvfb with a tray): stacking, the icon's presses, the blits, and the icon coming back when
// Explorer restarts.

// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "bitmap_file.h"
#include "open_menu.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window.h"
#include "read_aloud.h"

namespace norvalume::platform::win32 {
namespace {

class RecordingEvents final : public WindowEvents {
 public:
  std::vector<MouseButton> trayPresses;
  std::vector<int> menuChoices;
  void OnMenuChoice(int command) override { menuChoices.push_back(command); }
  void OnTrayPress(MouseButton button) override { trayPresses.push_back(button); }
  void OnScaleChanged() override { ++scaleChanges; }
  int scaleChanges = 0;
};

class Win32Windows : public ::testing::Test {
 protected:
  Win32Windows() {
    WindowDesign design;
    design.width = 2250;
    design.height = 710;
    design.persistentSurface = true;
    design.backColour = 0;
    ControlDesign box;
    box.id = 3;
    box.kind = ControlKind::kPictureBox;
    box.picture = testing::BitmapFile({0xFF0000, 0x0000FF});  // red, blue
    ControlDesign bar;
    bar.id = 4;
    bar.kind = ControlKind::kProgressBar;
    bar.rect = {150, 300, 1500, 150};
    design.controls = {box, bar};
    window = platform.MakeWindow(design, events);
    native = &dynamic_cast<Win32Window&>(*window);
  }

  Win32Platform platform;
  RecordingEvents events;
  std::unique_ptr<Window> window;
  Win32Window* native = nullptr;
};

using testing::Read;
using testing::ReadAloud;

TEST_F(Win32Windows, ScreenReadersReadTheWindowAndTheBar) {
  WindowDesign design;
  design.width = 2250;
  design.height = 710;
  ControlDesign label;
  label.id = 1;
  label.kind = ControlKind::kLabel;
  label.rect = {150, 50, 900, 200};
  ControlDesign bar;
  bar.id = 2;
  bar.kind = ControlKind::kProgressBar;
  bar.rect = {150, 300, 1500, 150};
  design.controls = {label, bar};
  RecordingEvents own;
  const std::unique_ptr<Window> status = platform.MakeWindow(design, own);
  status->SetCaption(1, "63.187%");
  status->SetBarValue(2, 63.1873f);
  status->Describe("Norvalume", "How far it has got. ETA: 2026/12/30 19:27");
  HWND hwnd = dynamic_cast<Win32Window&>(*status).Handle();
  const ReadAloud whole = Read(hwnd);
  ASSERT_TRUE(whole.found);
  EXPECT_EQ(whole.standsFor, hwnd);
  EXPECT_EQ(whole.name, L"Norvalume");
  EXPECT_EQ(whole.description, L"How far it has got. ETA: 2026/12/30 19:27");
  EXPECT_EQ(whole.role, ROLE_SYSTEM_CLIENT);  // the standard object's answer
  // The drawn label is a child of the window's, where it stands.
  using Parts = std::vector<std::pair<long, std::wstring>>;
  EXPECT_EQ(whole.parts, (Parts{{ROLE_SYSTEM_STATICTEXT, L"63.187%"}}));
  EXPECT_TRUE(whole.partsFoundAtTheirCentres);
  HWND barWindow = FindWindowExW(hwnd, nullptr, L"msctls_progress32", nullptr);
  ASSERT_NE(barWindow, nullptr);
  const ReadAloud shown = Read(barWindow);
  EXPECT_EQ(shown.standsFor, barWindow);
  EXPECT_EQ(shown.name, L"63.187%");
  EXPECT_EQ(shown.role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(shown.value, L"63%");
  // What a refresh changes reads at once.
  status->SetCaption(1, "75.000%");
  status->SetBarValue(2, 75);
  status->Describe("Norvalume", "How far it has got. ETA: 2026/12/31 08:00");
  EXPECT_EQ(Read(barWindow).name, L"75.000%");
  EXPECT_EQ(Read(barWindow).value, L"75%");
  const ReadAloud again = Read(hwnd);
  EXPECT_EQ(again.description, L"How far it has got. ETA: 2026/12/31 08:00");
  EXPECT_EQ(again.parts, (Parts{{ROLE_SYSTEM_STATICTEXT, L"75.000%"}}));
}

// The menu shows the model it is given, each time anew, and closing it chooses nothing.
TEST_F(Win32Windows, MenuShowsTheModelGiven) {
  MenuItem separator;
  separator.separator = true;
  const Menu menu = {{11, "&Always on top", true, true},
                     {12, "Mi&nimise", false, false},
                     separator,
                     {13, "終了(&X)", false, true}};
  window->SetVisible(true);
  for (bool checked : {true, false}) {
    Menu shown = menu;
    shown[0].checked = checked;
    const std::vector<testing::MenuLine> menuSeen = testing::ShowAndRead(*window, shown);
    ASSERT_EQ(menuSeen.size(), 4u);
    EXPECT_EQ(menuSeen[0].caption, L"&Always on top");
    EXPECT_EQ(menuSeen[0].checked, checked);
    EXPECT_FALSE(menuSeen[0].greyed);
    EXPECT_EQ(menuSeen[0].command, 11u);
    EXPECT_EQ(menuSeen[1].caption, L"Mi&nimise");
    EXPECT_TRUE(menuSeen[1].greyed);
    EXPECT_TRUE(menuSeen[2].separator);
    EXPECT_EQ(menuSeen[3].caption, L"終了(&X)");
    EXPECT_FALSE(menuSeen[3].checked || menuSeen[3].greyed);
    EXPECT_EQ(menuSeen[3].command, 13u);
  }
  EXPECT_TRUE(events.menuChoices.empty());
}

TEST_F(Win32Windows, StackingBandsKeepThePlaceAndShow) {
  window->Move(6000, 3000, 2250, 710);
  EXPECT_FALSE(window->Visible());
  window->SetStacking(Stacking::kTopmost);
  EXPECT_TRUE(window->Visible());
  EXPECT_NE(GetWindowLongW(native->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  window->SetStacking(Stacking::kOrdinary);
  EXPECT_EQ(GetWindowLongW(native->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT r;
  GetWindowRect(native->Handle(), &r);
  const float place = platform.TwipsPerPixelX();
  const double size = 1440.0 / WindowDpi(native->Handle());
  EXPECT_EQ(r.left, std::lround(6000 / place));  // 400 at 96 dpi
  EXPECT_EQ(r.top, std::lround(3000 / place));
  EXPECT_EQ(r.right - r.left, std::lround(2250 / size));
}

TEST_F(Win32Windows, IconPressesArriveAsButtons) {
  const auto tray = platform.MakeTray(*window);
  for (LPARAM code : {513, 512, 514, 515, 516, 517, 518, 519, 149})
    SendMessageW(native->Handle(), WM_MOUSEMOVE, 1, code);
  EXPECT_EQ(events.trayPresses,
            (std::vector<MouseButton>{MouseButton::kLeft, MouseButton::kRight}));
  // The pointer's own move to x = 516 of a wide window (a high dpi) is no right press.
  events.trayPresses.clear();
  POINT origin{0, 0};
  ClientToScreen(native->Handle(), &origin);
  for (const bool pointer : {true, false}) {
    SetCursorPos(pointer ? origin.x + 516 : origin.x + 5, origin.y + 7);
    const POINT at = pointer ? POINT{516, 7} : POINT{WM_RBUTTONDOWN, 0};
    PostMessageW(native->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    platform.RunPendingEvents();
  }
  EXPECT_EQ(events.trayPresses, std::vector<MouseButton>{MouseButton::kRight});
}

TEST_F(Win32Windows, CopyPictureBlitsThenStretches) {
  // Two pixels, red and blue: copied to the corner, then stretched over 4 × 2.
  window->ClearSurface();
  window->CopyPicture(3, 2, 1, 4, 2);
  HDC dc = native->SurfaceDC();
  ASSERT_NE(dc, nullptr);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  EXPECT_EQ(GetPixel(dc, 0, 0), red);
  EXPECT_EQ(GetPixel(dc, 1, 1), red);
  EXPECT_EQ(GetPixel(dc, 2, 0), blue);
  EXPECT_EQ(GetPixel(dc, 3, 1), blue);
  EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 0));  // past the stretch: the back colour
  EXPECT_FLOAT_EQ(window->ControlWidth(3), 6 * platform.TwipsPerPixelX());  // picture and border
}

TEST_F(Win32Windows, ProgramPicturesScaleByNearestPixelAndFilesSmoothly) {
  // The picture's red and blue, stretched from 2 pixels across to 8 (see the Qt edition's test).
  const float t = platform.TwipsPerPixelX();
  const auto paintedRow = [&] {
    window->ClearSurface();
    window->PaintPicture(3, {0, 0, 8 * t, t}, {0, 0, 2 * t, t});
    return std::vector<COLORREF>{GetPixel(native->SurfaceDC(), 3, 0),
                                 GetPixel(native->SurfaceDC(), 4, 0)};
  };
  EXPECT_EQ(paintedRow(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255)}));
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "norvalume-two-pixels.bmp";
  std::ofstream(path, std::ios::binary) << testing::BitmapFile({0xFF0000, 0x0000FF});
  ASSERT_TRUE(window->LoadPicture(3, path));
  const COLORREF fourth = paintedRow()[0];
  EXPECT_GT(GetBValue(fourth), 0);
  EXPECT_LT(GetRValue(fourth), 255);
  DeleteFileA(path.c_str());
}

RECT BarRect(HWND window) {
  RECT r;
  GetWindowRect(GetDlgItem(window, 4), &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Win32Windows, FollowsTheDpiOfItsMonitor) {
  // Dragged onto a 192-dpi monitor (96 when it is on one) and back: the same size in twips, so
  // twice or half the pixels, at the place Windows suggests; controls and pictures follow, and the
  // shell is asked to draw again.
  const HWND hwnd = native->Handle();
  const UINT start = WindowDpi(hwnd);
  for (const UINT dpi : {start == 192 ? 96u : 192u, start}) {
    SCOPED_TRACE(dpi);
    RECT suggested{300, 200, 301, 201};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    const double twipsPerPixel = 1440.0 / dpi;
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, std::lround(2250 / twipsPerPixel));
    EXPECT_EQ(r.bottom - r.top, std::lround(710 / twipsPerPixel));
    const RECT bar = BarRect(hwnd);
    EXPECT_EQ(bar.left, std::lround(150 / twipsPerPixel));
    EXPECT_EQ(bar.right - bar.left, std::lround(1500 / twipsPerPixel));
    EXPECT_FLOAT_EQ(window->ControlWidth(3), static_cast<float>(6 * twipsPerPixel));
    EXPECT_FLOAT_EQ(window->Left(), 300 * platform.TwipsPerPixelX());  // places: the desktop's
  }
  EXPECT_EQ(events.scaleChanges, 2);
}

BOOL Exists(HWND window) {
  // Modifying an icon the shell does not know fails.
  NOTIFYICONDATAA probe{};
  probe.cbSize = NOTIFYICONDATAA_V1_SIZE;
  probe.hWnd = window;
  probe.uID = 1;
  probe.uFlags = NIF_TIP;
  std::strcpy(probe.szTip, "probe");
  return ::Shell_NotifyIconA(NIM_MODIFY, &probe);
}

TEST_F(Win32Windows, IconComesBackWhenTheTaskbarIsCreatedAgain) {
  const auto tray = platform.MakeTray(*window);
  ASSERT_TRUE(tray->Add("Norvalume"));
  const HWND hwnd = native->Handle();
  ASSERT_TRUE(Exists(hwnd)) << "no tray on this desktop";
  // Explorer restarting: the icon is gone.
  NOTIFYICONDATAA gone{};
  gone.cbSize = NOTIFYICONDATAA_V1_SIZE;
  gone.hWnd = hwnd;
  gone.uID = 1;
  ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &gone));
  ASSERT_FALSE(Exists(hwnd));
  SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Exists(hwnd));
  // A second add for an icon that is shown changes nothing.
  EXPECT_FALSE(tray->Add("Norvalume"));
  EXPECT_TRUE(Exists(hwnd));
  EXPECT_TRUE(tray->Remove());
  EXPECT_FALSE(Exists(hwnd));
}

}  // namespace
}  // namespace norvalume::platform::win32

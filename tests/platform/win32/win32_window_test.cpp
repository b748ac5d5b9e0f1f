// The Windows edition's windows and icon on a real desktop (the Windows end-to-end test runs this
// on its Xvfb with a tray): stacking, the icon's presses, the blits, and the icon coming back when
// Explorer restarts.

// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window.h"

namespace norvalume::platform::win32 {
namespace {

class RecordingEvents final : public WindowEvents {
 public:
  std::vector<MouseButton> trayPresses;
  void OnTrayPress(MouseButton button) override { trayPresses.push_back(button); }
};

// A 24-bit bottom-up .bmp of width × 1 pixels in the colours given (0x00RRGGBB).
std::string Bitmap(const std::vector<std::uint32_t>& colours) {
  const auto width = static_cast<LONG>(colours.size());
  const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + stride;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = 1;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(stride, '\0');
  for (std::size_t i = 0; i < colours.size(); ++i) {
    row[3 * i] = static_cast<char>(colours[i] & 0xFF);
    row[3 * i + 1] = static_cast<char>((colours[i] >> 8) & 0xFF);
    row[3 * i + 2] = static_cast<char>((colours[i] >> 16) & 0xFF);
  }
  return bytes + row;
}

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
    box.picture = Bitmap({0xFF0000, 0x0000FF});  // red, blue
    design.controls = {box};
    window = platform.MakeWindow(design, events);
    native = &dynamic_cast<Win32Window&>(*window);
  }

  Win32Platform platform;
  RecordingEvents events;
  std::unique_ptr<Window> window;
  Win32Window* native = nullptr;
};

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
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 150);
}

TEST_F(Win32Windows, IconPressesArriveAsButtons) {
  const auto tray = platform.MakeTray(*window);
  for (LPARAM code : {513, 512, 514, 515, 516, 517, 518, 519, 149})
    SendMessageW(native->Handle(), WM_MOUSEMOVE, 1, code);
  EXPECT_EQ(events.trayPresses,
            (std::vector<MouseButton>{MouseButton::kLeft, MouseButton::kRight}));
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
  EXPECT_EQ(window->ControlWidth(3), 6 * 15);   // the picture and its border, in twips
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

// When Explorer restarts it forgets every icon and broadcasts "TaskbarCreated": the icon must come
// back. Needs a desktop with a tray; the Windows end-to-end test runs it on one.

// <windows.h> comes before every other Windows header.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/win32_platform.h"
#include "shell/tray_icon.h"

namespace norvalume::platform::win32 {
namespace {

class NoEvents final : public FormEvents {
 public:
  void Unload() override {}
  void Timer() override {}
  void MouseDown(int, std::int16_t, std::int16_t, float, float) override {}
  void MouseMove(std::int16_t, std::int16_t, float, float) override {}
  void Click(int) override {}
  void KeyDown(std::int16_t, std::int16_t) override {}
  void MenuClick(int) override {}
};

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

TEST(Win32Tray, IconComesBackWhenTheTaskbarIsCreatedAgain) {
  Win32Platform platform;
  NoEvents events;
  FormDesign design;
  design.width = 2250;
  design.height = 710;
  const auto form = platform.CreateForm(design, events);
  shell::TrayIcon tray(platform);
  tray.SetTrayIcon("", form->WindowHandle(), form->IconHandle());
  const HWND hwnd = reinterpret_cast<HWND>(form->WindowHandle());
  if (!Exists(hwnd)) GTEST_SKIP() << "no tray on this desktop";
  // Explorer restarting: the icon is gone.
  NOTIFYICONDATAA gone{};
  gone.cbSize = NOTIFYICONDATAA_V1_SIZE;
  gone.hWnd = hwnd;
  gone.uID = 1;
  ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &gone));
  ASSERT_FALSE(Exists(hwnd));
  SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Exists(hwnd));
  // A second add for an icon that exists changes nothing.
  tray.SetTrayIcon("", form->WindowHandle(), form->IconHandle());
  EXPECT_TRUE(Exists(hwnd));
  tray.Remove();
  EXPECT_FALSE(Exists(hwnd));
}

}  // namespace
}  // namespace norvalume::platform::win32

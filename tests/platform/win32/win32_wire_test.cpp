// The values the Windows edition hands to Win32: the notification record, its tip field, the
// balloon, the decoding of the icon's callback, and the stacking calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window.h"

namespace norvalume::platform::win32 {
namespace {

TEST(Win32Wire, TrayRecord) {
  const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x10a2c));
  const HICON icon = reinterpret_cast<HICON>(static_cast<INT_PTR>(0x3f0047));
  const TrayRecord add = MakeTrayRecord(window, icon, "Norvalume");
  EXPECT_EQ(add.cbSize, 88u);
  EXPECT_EQ(add.hWnd, 0x10a2cu);
  EXPECT_EQ(add.uID, 1u);
  EXPECT_EQ(add.uFlags, 7u);  // NIF_MESSAGE | NIF_ICON | NIF_TIP
  EXPECT_EQ(add.uCallbackMessage, 512u);
  EXPECT_EQ(add.hIcon, 0x3f0047u);
  EXPECT_EQ(std::string(add.szTip, 64), "Norvalume" + std::string(1, '\0') + std::string(54, ' '));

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
  // Characters, not bytes, are kept; the NUL stays inside the field whatever the code page.
  char szTip[64];
  FillTip("Norvalume" + std::string("é") + std::string(100, 'x'), szTip);
  EXPECT_EQ(szTip[63], '\0');
}

TEST(Win32Wire, BalloonIsAModificationOfTheSameIcon) {
  const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x10a2c));
  Notification told{"h:1 u t", "Finished: t", "Example on farm-1", Notification::Urgency::kNormal,
                    "transfer.complete"};
  NOTIFYICONDATAW b = MakeBalloon(window, told);
  EXPECT_EQ(b.cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(b.hWnd, window);
  EXPECT_EQ(b.uID, 1u);
  EXPECT_EQ(b.uFlags, 0x10u);  // NIF_INFO alone: the icon, its tip and its messages stay
  EXPECT_EQ(std::wstring(b.szInfoTitle), L"Finished: t");
  EXPECT_EQ(std::wstring(b.szInfo), L"Example on farm-1");
  EXPECT_EQ(b.dwInfoFlags, 0x81u);  // NIIF_INFO | NIIF_RESPECT_QUIET_TIME
  for (const auto urgency : {Notification::Urgency::kWarning, Notification::Urgency::kCritical}) {
    told.urgency = urgency;
    EXPECT_EQ(MakeBalloon(window, told).dwInfoFlags, 0x82u);  // NIIF_WARNING | quiet time
  }
  // Cut at the fields' limits, 63 and 255 UTF-16 units and their NUL; a pair never split.
  told.summary = std::string(62, 'a') + "\xF0\x9F\x98\x80";  // 62 units, then a pair
  told.body = std::string(300, 'b');
  b = MakeBalloon(window, told);
  EXPECT_EQ(std::wstring(b.szInfoTitle), std::wstring(62, L'a'));
  EXPECT_EQ(std::wstring(b.szInfo), std::wstring(255, L'b'));
  told.summary = std::string(61, 'a') + "\xF0\x9F\x98\x80";  // the pair fits whole
  EXPECT_EQ(std::wstring(MakeBalloon(window, told).szInfoTitle),
            std::wstring(61, L'a') + L"\xD83D\xDE00");
}

TEST(Win32Wire, TrayCallbackDecoding) {
  const struct {
    LPARAM lParam;
    std::optional<MouseButton> button;
  } cases[] = {
      {513, MouseButton::kLeft},
      {516, MouseButton::kRight},
      {512, std::nullopt},
      {514, std::nullopt},
      {515, std::nullopt},
      {517, std::nullopt},
      {518, std::nullopt},
      {519, std::nullopt},
      {149, std::nullopt},
      {(20 << 16) | 516, MouseButton::kRight},  // only the low word carries the message
  };
  for (const auto& c : cases) EXPECT_EQ(TrayButton(c.lParam), c.button) << c.lParam;
}

TEST(Win32Wire, StackingCalls) {
  const struct {
    Stacking stacking;
    INT_PTR insertAfter;
  } cases[] = {{Stacking::kOrdinary, -2}, {Stacking::kTopmost, -1}, {Stacking::kTopOfBand, 0}};
  for (const auto& c : cases) {
    const StackingCall call = ForStacking(c.stacking);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(call.insertAfter), c.insertAfter);
    EXPECT_EQ(call.flags, 67u);  // SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW
  }
}

}  // namespace
}  // namespace norvalume::platform::win32

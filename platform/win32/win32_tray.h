#pragma once
// The notification-area icon on Shell_NotifyIconA, with the record in its first, 88-byte form:
// icon number 1, flags NIF_MESSAGE | NIF_ICON | NIF_TIP, presses sent to the window as
// WM_MOUSEMOVE (512) with the mouse message in lParam. Added again when Explorer restarts
// ("TaskbarCreated").
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace norvalume::platform::win32 {

class Win32Window;

// The shell's notification-icon record in its first form: six 32-bit numbers and a tip of 64
// narrow-code-page bytes. Window and icon handles are 32-bit significant on every Windows.
struct TrayRecord {
  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  char szTip[64] = {};
};
static_assert(sizeof(TrayRecord) == 88);

inline constexpr UINT kTrayCallbackMessage = WM_MOUSEMOVE;

// The record for the window's icon with tip (cut to its first 63 characters).
TrayRecord MakeTrayRecord(HWND window, HICON icon, const std::string& tip);

// szTip for a tip: its first 63 characters, a NUL, then spaces to 64 characters, in the narrow
// code page; the NUL stays inside the 64 bytes when characters take two bytes there.
void FillTip(const std::string& tip, char (&szTip)[64]);

// A balloon on the window's icon: a modification of icon number 1 that carries NIF_INFO alone, its
// title and text cut at their fields' limits (63 and 255 UTF-16 units, a character never split),
// NIIF_WARNING for a warning or worse, else NIIF_INFO, and the user's quiet time respected.
NOTIFYICONDATAW MakeBalloon(HWND window, const Notification& notification);

// The button of a press on the icon, from the callback's lParam: 513 left, 516 right.
std::optional<MouseButton> TrayButton(LPARAM lParam);

class Win32Tray final : public Tray {
 public:
  explicit Win32Tray(Win32Window& owner);
  ~Win32Tray() override;

  bool Add(const std::string& tip) override;
  bool SetToolTip(const std::string& tip) override;
  bool Remove() override;
  bool Shown() override { return shown_ && docked_; }
  bool Notify(const Notification& notification) override;
  // The balloon has told it, and the icon's record and tip stay as they are.
  bool SetAttention(bool, const std::string&) override { return false; }

  // Explorer has (re)started and forgotten the icon: it is added again as last sent.
  void AddAgain();

 private:
  Win32Window& owner_;
  TrayRecord record_;
  bool shown_ = false;   // added, and not removed
  bool docked_ = false;  // the shell took it at the last add
};

}  // namespace norvalume::platform::win32

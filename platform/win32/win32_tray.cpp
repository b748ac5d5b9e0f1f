/*
 * Keeps one notification-area icon in step with its window. Add and SetToolTip build a fresh
 * record from the window's handle, its icon and the tip, and Send turns the record into the
 * shell's structure; the last record is kept so that AddAgain can repeat it after Explorer
 * restarts. shown_ says the program wants the icon, docked_ that the shell accepted it, and a
 * balloon needs both. Presses come back through the owner window, which decodes them with
 * TrayButton.
 */
#include "platform/win32/win32_tray.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "platform/forms/form_rules.h"
#include "platform/win32/win32_window.h"
#include "system/debug_log.h"
#include "system/text_codec.h"
#include "system/win32/win32_text.h"

namespace norvalume::platform::win32 {
namespace {

constexpr std::size_t kTipBytes = 64;

std::uint32_t Low32(const void* handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// A handle from the 32 bits the record keeps: handles are sign-extended.
template <typename Handle>
Handle From32(std::uint32_t value) {
  // In a 64-bit process 0xFFFF0012 comes back as 0xFFFFFFFFFFFF0012.
  return reinterpret_cast<Handle>(static_cast<INT_PTR>(static_cast<std::int32_t>(value)));
}

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
  // letter adds 1.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

BOOL Send(DWORD message, const TrayRecord& record) {
  // The record's first form in this process's layout: its size is what the shell checks.
  NOTIFYICONDATAA native{};
  native.cbSize = NOTIFYICONDATAA_V1_SIZE;
  native.hWnd = From32<HWND>(record.hWnd);
  native.uID = record.uID;
  native.uFlags = record.uFlags;
  native.uCallbackMessage = record.uCallbackMessage;
  native.hIcon = From32<HICON>(record.hIcon);
  std::memcpy(native.szTip, record.szTip, sizeof record.szTip);
  return Shell_NotifyIconA(message, &native);
}

// text in field, cut before the unit that would leave no room for the NUL; a surrogate pair is
// kept whole or left out.
template <std::size_t N>
void FillWide(const std::string& text, wchar_t (&field)[N]) {
  const std::wstring wide = system::win32::Wide(text);
  std::size_t n = std::min(wide.size(), N - 1);
  // In a 64-unit field n is at most 63; if unit 62 is then a high surrogate, its partner would be
  // cut off, so n drops to 62.
  if (n < wide.size() && n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), field);
  field[n] = L'\0';
}

}  // namespace

NOTIFYICONDATAW MakeBalloon(HWND window, const Notification& notification) {
  NOTIFYICONDATAW balloon{};
  balloon.cbSize = sizeof balloon;
  balloon.hWnd = window;
  // Must be the number MakeTrayRecord gives the icon, or the shell would not find the icon to
  // modify.
  balloon.uID = 1;
  balloon.uFlags = NIF_INFO;
  FillWide(notification.summary, balloon.szInfoTitle);
  FillWide(notification.body, balloon.szInfo);
  balloon.dwInfoFlags =
      (notification.urgency == Notification::Urgency::kNormal ? NIIF_INFO : NIIF_WARNING) |
      NIIF_RESPECT_QUIET_TIME;
  return balloon;
}

bool Win32Tray::Notify(const Notification& notification) {
  if (!shown_ || !docked_) {
    system::LogDebug("no notification icon to tell: " + notification.summary);
    return false;
  }
  NOTIFYICONDATAW balloon = MakeBalloon(owner_.Handle(), notification);
  if (Shell_NotifyIconW(NIM_MODIFY, &balloon)) return true;
  system::LogSystemError("showing a balloon on the notification icon");
  return false;
}

void FillTip(const std::string& tip, char (&szTip)[64]) {
  std::string field = forms::TipText(tip);
  const std::size_t characters = CharacterCount(field);
  field.push_back('\0');
  // The tip "Hi" becomes 2 characters, a NUL and 61 spaces. The count is unsigned and would wrap
  // above 63 characters, so this relies on the limit TipText sets.
  field.append(kTipBytes - 1 - characters, ' ');
  std::string narrow = system::Utf8ToNarrow(field);
  // Forty two-byte characters put the NUL at byte 80, outside the field; byte 63 then becomes the
  // NUL and resize drops the rest.
  if (narrow.size() >= kTipBytes && narrow.find('\0') >= kTipBytes) narrow[kTipBytes - 1] = '\0';
  narrow.resize(kTipBytes, ' ');
  std::memcpy(szTip, narrow.data(), kTipBytes);
}

TrayRecord MakeTrayRecord(HWND window, HICON icon, const std::string& tip) {
  TrayRecord record;
  record.cbSize = sizeof(TrayRecord);
  record.hWnd = Low32(window);
  record.uID = 1;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = Low32(icon);
  FillTip(tip, record.szTip);
  return record;
}

std::optional<MouseButton> TrayButton(LPARAM lParam) {
  // Releases, double clicks and moves give no button.
  switch (lParam & 0xFFFF) {
    case WM_LBUTTONDOWN:
      return MouseButton::kLeft;
    case WM_RBUTTONDOWN:
      return MouseButton::kRight;
    default:
      return std::nullopt;
  }
}

Win32Tray::Win32Tray(Win32Window& owner) : owner_(owner) {
  // The window keeps a bare pointer to the tray until the destructor takes it back, so the window
  // must outlive the tray.
  owner_.AttachTray(this);
}

Win32Tray::~Win32Tray() {
  owner_.AttachTray(nullptr);
}

bool Win32Tray::Add(const std::string& tip) {
  if (shown_) return false;  // the shell keeps the icon as it is
  record_ = MakeTrayRecord(owner_.Handle(), owner_.Icon(), tip);
  shown_ = true;  // Explorer may start later: TaskbarCreated adds it then
  docked_ = Send(NIM_ADD, record_) != FALSE;
  if (!docked_) system::LogSystemError("adding the notification icon");
  return docked_;
}

bool Win32Tray::SetToolTip(const std::string& tip) {
  if (!shown_) return false;
  // Stored before it is sent, so a tip the shell refuses now is still the one AddAgain sends.
  record_ = MakeTrayRecord(owner_.Handle(), owner_.Icon(), tip);
  return Send(NIM_MODIFY, record_) != FALSE;
}

bool Win32Tray::Remove() {
  if (!shown_) return false;
  // Cleared whatever the shell answers, so that a later TaskbarCreated does not bring the icon
  // back.
  shown_ = false;
  return Send(NIM_DELETE, record_) != FALSE;
}

void Win32Tray::AddAgain() {
  if (shown_) docked_ = Send(NIM_ADD, record_) != FALSE;
}

}  // namespace norvalume::platform::win32

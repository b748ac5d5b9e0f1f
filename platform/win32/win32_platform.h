#pragma once
// The Windows edition's platform on plain Win32. Supports: frameless tool windows with a
// memory-DC drawing surface, windowless labels, the common-controls progress bar, pop-up menus,
// a modal second form, the notification icon (added again when Explorer restarts), and the real
// SetWindowPos, SetForegroundWindow, ReleaseCapture, SendMessageA, Shell_NotifyIconA, BitBlt and
// StretchBlt. Skins load as Windows bitmaps.
#include <windows.h>

#include <map>
#include <utility>

#include "platform/platform.h"

namespace norvalume::platform::win32 {

class Win32Form;

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  std::unique_ptr<Form> CreateForm(const FormDesign& design, FormEvents& events) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void DoEvents() override;
  void End() override;
  int Run() override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  Version ProgramVersion() override;

  std::int32_t SetWindowPos(Handle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                            std::uint32_t flags) override;
  std::int32_t SetForegroundWindow(Handle window) override;
  std::int32_t ReleaseCapture() override;
  std::intptr_t SendMessageA(Handle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;
  std::int32_t Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) override;
  std::int32_t BitBlt(Handle destination, int x, int y, int width, int height, Handle source,
                      int sourceX, int sourceY, std::uint32_t rop) override;
  std::int32_t StretchBlt(Handle destination, int x, int y, int width, int height, Handle source,
                          int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                          std::uint32_t rop) override;

  bool Ended() const { return ended_; }
  // Explorer has (re)started: every icon that was added is added again.
  void TaskbarCreated();
  UINT TaskbarCreatedMessage() const { return taskbarCreated_; }

 private:
  UINT taskbarCreated_ = 0;
  bool ended_ = false;
  std::map<std::pair<std::uint32_t, std::uint32_t>, NotifyIconDataA> icons_;  // as last sent
};

// A window handle from the 32 bits the notification record keeps: handles are sign-extended.
HWND WindowFrom32(std::uint32_t value);

}  // namespace norvalume::platform::win32

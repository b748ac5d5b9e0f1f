#pragma once
// The Windows edition's platform on plain Win32: windows (win32_window, win32_painting), the
// notification-area icon (win32_tray), message boxes and the message loop. Twips come from the
// screen's LOGPIXELSX / LOGPIXELSY.
#include <windows.h>

#include <memory>

#include "platform/platform.h"

namespace norvalume::platform::win32 {

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  std::unique_ptr<Window> MakeWindow(const WindowDesign& design, WindowEvents& events) override;
  std::unique_ptr<Tray> MakeTray(Window& owner) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void RunPendingEvents() override;
  void EndProgram() override;
  int Run() override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  Version ProgramVersion() override;

  bool Ended() const { return ended_; }
  // The message Explorer broadcasts when it has (re)started.
  UINT TaskbarCreatedMessage() const { return taskbarCreated_; }

 private:
  UINT taskbarCreated_ = 0;
  bool ended_ = false;
};

}  // namespace norvalume::platform::win32

#pragma once
// The Windows edition's platform on plain Win32: windows (win32_window, win32_painting), the
// notification-area icon (win32_tray), message boxes and the message loop. The program is per-
// monitor dpi aware (its manifest): places on the desktop are in twips at the system dpi, and each
// window lays itself out at the dpi of its own monitor.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/platform.h"
#include "platform/win32/win32_background.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_pictures.h"

namespace norvalume::platform::win32 {

// The dpi of the window's monitor (Windows 10 1607 and later), else the system dpi.
UINT WindowDpi(HWND window);
// The system dpi: the primary monitor's at logon.
UINT SystemDpi();
// Twips per pixel at a dpi.
inline double TwipsPerPixelAt(UINT dpi) {
  return 1440.0 / static_cast<double>(dpi);
}

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  std::unique_ptr<Window> MakeWindow(const WindowDesign& design, WindowEvents& events) override;
  std::unique_ptr<Tray> MakeTray(Window& owner) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void RunPendingEvents() override;
  void RunEventsUntil(int milliseconds, const std::function<bool()>& done) override;
  void RunInBackground(std::function<std::function<void()>()> work) override {
    background_.Run(std::move(work));
  }
  void EndProgram(int exitStatus) override;
  int Run() override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  std::vector<ScreenArea> Screens() override;
  bool ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart) override;
  void ReleaseSingleInstance() override;
  void OnEndRequest(std::function<void()> ending) override { ending_ = std::move(ending); }
  // The display of a Windows session does not go away under a running program.
  void OnDisplayLost(std::function<void()>) override {}
  Version ProgramVersion() override;

  bool Ended() const { return ended_; }
  // The message Explorer broadcasts when it has (re)started.
  UINT TaskbarCreatedMessage() const { return taskbarCreated_; }
  // The messages a window passes on: a later start asking to be shown, the session ending.
  // True when message was one of them.
  bool SessionMessage(UINT message);
  // The session is ending: the program is asked to end.
  void SessionEnding();

 private:
  struct CloseMutex {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  ComApartment com_;  // for the picture loaders
  UINT taskbarCreated_ = 0;
  UINT showRequest_ = 0;  // registered for the key the instance claimed
  std::function<void()> onAnotherStart_;
  std::function<void()> ending_;
  Owned<HANDLE, CloseMutex> instance_;
  bool ended_ = false;
  int exitStatus_ = 0;
  BackgroundWork background_;
};

}  // namespace norvalume::platform::win32

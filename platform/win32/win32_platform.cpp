/*
 * Runs the program's message loops and provides the services that belong to no single window: dpi
 * and screen measures, message boxes, the single-instance claim and the version number. Windows
 * made here keep a reference to the platform and pass it broadcast and session messages, which it
 * answers through the callbacks it was given. EndProgram sets ended_ and posts WM_QUIT: the flag
 * is what nested waits and window handlers test, the message is what stops Run's loop. Screen
 * sizes and places leave here in twips at the system dpi.
 */
#include "platform/win32/win32_platform.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window.h"
#include "system/debug_log.h"
#include "system/win32/win32_text.h"

namespace norvalume::platform::win32 {

Win32Platform::Win32Platform() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

// Members go in reverse order of declaration, background_ first and com_ last, so COM outlives the
// other members.
Win32Platform::~Win32Platform() = default;

std::unique_ptr<Window> Win32Platform::MakeWindow(const WindowDesign& design,
                                                  WindowEvents& events) {
  return std::make_unique<Win32Window>(*this, design, events);
}

std::unique_ptr<Tray> Win32Platform::MakeTray(Window& owner) {
  // Throws std::bad_cast for a Window that is not a Win32Window.
  return std::make_unique<Win32Tray>(dynamic_cast<Win32Window&>(owner));
}

void Win32Platform::ShowMessageBox(const std::string& text, const std::string& title) {
  MessageBoxW(nullptr, system::win32::Wide(text).c_str(), system::win32::Wide(title).c_str(),
              MB_OK | MB_TASKMODAL | MB_TOPMOST);  // never under the topmost strip
}

void Win32Platform::RunPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has taken WM_QUIT off the queue; posted again, it still ends the loop outside
      // this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Platform::RunEventsUntil(int milliseconds, const std::function<bool()>& done) {
  // A negative time counts as zero, and done() is still asked once.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
  while (!ended_ && !done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    // MWMO_INPUTAVAILABLE also ends the wait for input that was seen earlier but left in the
    // queue; without it that input could sit there until the deadline.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    RunPendingEvents();
  }
}

void Win32Platform::EndProgram(int exitStatus) {
  ended_ = true;
  exitStatus_ = exitStatus;
  PostQuitMessage(exitStatus);
}

int Win32Platform::Run() {
  if (ended_) return exitStatus_;
  MSG msg;
  // Stops at WM_QUIT (0) and at an error (-1) alike.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return exitStatus_;
}

namespace {
template <typename Function>
Function FromUser32(const char* name) {
  // Looked up, not linked: older Windows lacks them, and the program must still start there.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
}  // namespace

UINT SystemDpi() {
  static const auto forSystem = FromUser32<UINT(WINAPI*)()>("GetDpiForSystem");
  const int dpi = forSystem != nullptr ? static_cast<int>(forSystem())
                                       : GetDeviceCaps(ScreenDC().Get(), LOGPIXELSY);
  // 96 dpi gives 15 twips per pixel and 144 gives 10; a zero let through here would be a divisor
  // in TwipsPerPixelAt.
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND window) {
  static const auto forWindow = FromUser32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // GetDpiForWindow gives 0 for an invalid handle, which falls back to the system dpi like a
  // missing function.
  const UINT dpi = forWindow != nullptr && window != nullptr ? forWindow(window) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

float Win32Platform::TwipsPerPixelX() {
  return static_cast<float>(TwipsPerPixelAt(SystemDpi()));
}
float Win32Platform::TwipsPerPixelY() {
  return TwipsPerPixelX();
}
float Win32Platform::ScreenWidth() {
  return static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * TwipsPerPixelX();
}
float Win32Platform::ScreenHeight() {
  return static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * TwipsPerPixelY();
}

namespace {
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM monitors) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info))
    reinterpret_cast<std::vector<MONITORINFO>*>(monitors)->push_back(info);
  return TRUE;
}
}  // namespace

std::vector<ScreenArea> Win32Platform::Screens() {
  std::vector<MONITORINFO> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  const float tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  const auto twips = [&](const RECT& r) {
    // Left and top are negative on a monitor to the left of or above the primary one.
    return TwipRect{static_cast<float>(r.left) * tx, static_cast<float>(r.top) * ty,
                    static_cast<float>(r.right - r.left) * tx,
                    static_cast<float>(r.bottom - r.top) * ty};
  };
  std::vector<ScreenArea> areas;
  for (const MONITORINFO& m : monitors) areas.push_back({twips(m.rcMonitor), twips(m.rcWork)});
  return areas;
}

bool Win32Platform::ClaimSingleInstance(const std::string& key,
                                        std::function<void()> onAnotherStart) {
  const std::wstring name = system::win32::Wide(key);
  // The same name gives the same number in each process of the session, so a later start can
  // address the running one.
  showRequest_ = RegisterWindowMessageW((name + L"-show").c_str());
  // Local\: one per user session, as the settings file is the user's.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) {
    system::LogSystemError("making the single-instance mutex");
    return true;  // run, as before
  }
  // CreateMutexW succeeds for an existing name too. Only the last error tells the cases apart, and
  // it must be read before another call changes it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    // The running gadget may take the foreground to show itself.
    AllowSetForegroundWindow(ASFW_ANY);
    PostMessageW(HWND_BROADCAST, showRequest_, 0, 0);
    return false;
  }
  // The open handle is the claim: no thread owns the mutex, and its name lasts until the last
  // handle is closed.
  instance_.Reset(mutex);
  onAnotherStart_ = std::move(onAnotherStart);
  return true;
}

void Win32Platform::ReleaseSingleInstance() {
  onAnotherStart_ = nullptr;
  instance_.Reset();
}

bool Win32Platform::SessionMessage(UINT message) {
  // showRequest_ is 0 until a key is claimed, and 0 is also WM_NULL, which windows post to
  // themselves.
  if (message == 0 || message != showRequest_) return false;
  if (onAnotherStart_) onAnotherStart_();
  return true;
}

void Win32Platform::SessionEnding() {
  if (ending_) ending_();
}

Version Win32Platform::ProgramVersion() {
  // Read from the program's own version resource, where the build put the numbers.
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
      info == nullptr) {
    return {};
  }
  return {static_cast<std::int16_t>(HIWORD(info->dwFileVersionMS)),
          static_cast<std::int16_t>(LOWORD(info->dwFileVersionMS)),
          static_cast<std::int16_t>(HIWORD(info->dwFileVersionLS))};
}

}  // namespace norvalume::platform::win32

namespace norvalume::platform {

std::unique_ptr<Platform> MakePlatform(int&, char**) {
  return std::make_unique<win32::Win32Platform>();
}

}  // namespace norvalume::platform

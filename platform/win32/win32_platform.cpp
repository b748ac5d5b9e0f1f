#include "platform/win32/win32_platform.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "platform/win32/win32_form.h"
#include "platform/win32/win32_text.h"

namespace norvalume::platform::win32 {

HWND WindowFrom32(std::uint32_t value) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<std::int32_t>(value)));
}

Win32Platform::Win32Platform() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Platform::~Win32Platform() = default;

std::unique_ptr<Form> Win32Platform::CreateForm(const FormDesign& design, FormEvents& events) {
  return std::make_unique<Win32Form>(*this, design, events);
}

void Win32Platform::ShowMessageBox(const std::string& text, const std::string& title) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_TASKMODAL);
}

void Win32Platform::DoEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Platform::End() {
  ended_ = true;
  PostQuitMessage(0);
}

int Win32Platform::Run() {
  if (ended_) return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

namespace {
float TwipsPerPixel(int index) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? 1440.0f / static_cast<float>(dpi) : 15.0f;
}
}  // namespace

float Win32Platform::TwipsPerPixelX() {
  return TwipsPerPixel(LOGPIXELSX);
}
float Win32Platform::TwipsPerPixelY() {
  return TwipsPerPixel(LOGPIXELSY);
}
float Win32Platform::ScreenWidth() {
  return static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * TwipsPerPixelX();
}
float Win32Platform::ScreenHeight() {
  return static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * TwipsPerPixelY();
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

std::int32_t Win32Platform::SetWindowPos(Handle window, std::intptr_t insertAfter, int x, int y,
                                         int cx, int cy, std::uint32_t flags) {
  return ::SetWindowPos(reinterpret_cast<HWND>(window), reinterpret_cast<HWND>(insertAfter), x, y,
                        cx, cy, flags);
}

std::int32_t Win32Platform::SetForegroundWindow(Handle window) {
  return ::SetForegroundWindow(reinterpret_cast<HWND>(window));
}

std::int32_t Win32Platform::ReleaseCapture() {
  return ::ReleaseCapture();
}

std::intptr_t Win32Platform::SendMessageA(Handle window, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
  return ::SendMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam);
}

namespace {
BOOL Notify(std::uint32_t message, const NotifyIconDataA& data) {
  // The record's first form, in this process's layout: its size is what the shell checks.
  NOTIFYICONDATAA native{};
  native.cbSize = NOTIFYICONDATAA_V1_SIZE;
  native.hWnd = WindowFrom32(data.hWnd);
  native.uID = data.uID;
  native.uFlags = data.uFlags;
  native.uCallbackMessage = data.uCallbackMessage;
  native.hIcon = reinterpret_cast<HICON>(WindowFrom32(data.hIcon));
  std::memcpy(native.szTip, data.szTip, sizeof data.szTip);
  return ::Shell_NotifyIconA(message, &native);
}
}  // namespace

std::int32_t Win32Platform::Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) {
  const auto key = std::make_pair(data.hWnd, data.uID);
  if (message == NIM_ADD && icons_.count(key) == 0) icons_[key] = data;
  if (message == NIM_MODIFY && icons_.count(key) != 0) icons_[key] = data;
  if (message == NIM_DELETE) icons_.erase(key);
  return Notify(message, data);
}

void Win32Platform::TaskbarCreated() {
  for (const auto& [key, data] : icons_) Notify(NIM_ADD, data);
}

std::int32_t Win32Platform::BitBlt(Handle destination, int x, int y, int width, int height,
                                   Handle source, int sourceX, int sourceY, std::uint32_t rop) {
  return ::BitBlt(reinterpret_cast<HDC>(destination), x, y, width, height,
                  reinterpret_cast<HDC>(source), sourceX, sourceY, rop);
}

std::int32_t Win32Platform::StretchBlt(Handle destination, int x, int y, int width, int height,
                                       Handle source, int sourceX, int sourceY, int sourceWidth,
                                       int sourceHeight, std::uint32_t rop) {
  return ::StretchBlt(reinterpret_cast<HDC>(destination), x, y, width, height,
                      reinterpret_cast<HDC>(source), sourceX, sourceY, sourceWidth, sourceHeight,
                      rop);
}

}  // namespace norvalume::platform::win32

namespace norvalume::platform {

std::unique_ptr<Platform> MakePlatform(int&, char**) {
  return std::make_unique<win32::Win32Platform>();
}

}  // namespace norvalume::platform

#include "platform/win32/win32_background.h"

#include <exception>
#include <string>
#include <thread>

#include "platform/debug_log.h"

namespace norvalume::platform::win32 {
namespace {

constexpr UINT kRunResult = WM_APP + 1;
constexpr wchar_t kClass[] = L"NorvalumeBackground";

LRESULT CALLBACK ResultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunResult) return DefWindowProcW(hwnd, message, wParam, lParam);
  const std::unique_ptr<std::function<void()>> result(
      reinterpret_cast<std::function<void()>*>(lParam));
  try {
    (*result)();
  } catch (const std::exception& e) {
    LogDebug(std::string("a background result failed: ") + e.what());
  }
  return 0;
}

}  // namespace

BackgroundWork::BackgroundWork() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ResultProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);  // fails harmlessly when a second instance registers it again
  target_->window = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  if (target_->window == nullptr) LogSystemError("making the background results' window");
}

BackgroundWork::~BackgroundWork() {
  const std::lock_guard<std::mutex> hold(target_->lock);
  if (target_->window != nullptr) DestroyWindow(target_->window);
  target_->window = nullptr;
}

void BackgroundWork::Run(std::function<std::function<void()>()> work) {
  std::thread([work = std::move(work), target = target_] {
    auto result = std::make_unique<std::function<void()>>(work());
    const std::lock_guard<std::mutex> hold(target->lock);
    if (target->window != nullptr &&
        PostMessageW(target->window, kRunResult, 0, reinterpret_cast<LPARAM>(result.get())))
      result.release();  // the window procedure owns it now
  }).detach();
}

}  // namespace norvalume::platform::win32

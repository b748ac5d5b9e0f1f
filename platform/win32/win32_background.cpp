#include "platform/win32/win32_background.h"

#include <exception>
#include <string>

#include "system/debug_log.h"
#include "system/threads.h"

namespace norvalume::platform::win32 {
namespace {

constexpr UINT kRunResult = WM_APP + 1;
constexpr wchar_t kClass[] = L"NorvalumeBackground";

// Holds a lock for as long as it lives.
class Holding {
 public:
  explicit Holding(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Holding() { ReleaseSRWLockExclusive(&lock_); }
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

 private:
  SRWLOCK& lock_;
};

LRESULT CALLBACK ResultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunResult) return DefWindowProcW(hwnd, message, wParam, lParam);
  const std::unique_ptr<std::function<void()>> result(
      reinterpret_cast<std::function<void()>*>(lParam));
  try {
    (*result)();
  } catch (const std::exception& e) {
    system::LogDebug(std::string("a background result failed: ") + e.what());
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
  if (target_->window == nullptr) system::LogSystemError("making the background results' window");
}

BackgroundWork::~BackgroundWork() {
  const Holding hold(target_->lock);
  if (target_->window != nullptr) DestroyWindow(target_->window);
  target_->window = nullptr;
}

void BackgroundWork::Run(std::function<std::function<void()>()> work) {
  const auto shared = std::make_shared<std::function<std::function<void()>()>>(std::move(work));
  const bool started = system::StartDetachedThread([shared, target = target_] {
    auto result = std::make_unique<std::function<void()>>((*shared)());
    const Holding hold(target->lock);
    if (target->window != nullptr &&
        PostMessageW(target->window, kRunResult, 0, reinterpret_cast<LPARAM>(result.get())))
      result.release();  // the window procedure owns it now
  });
  // No thread to be had: the work is done here, and the window waits for it this once.
  if (!started) (*shared)()();
}

}  // namespace norvalume::platform::win32

#include <windows.h>

#include <memory>

#include "system/debug_log.h"
#include "system/threads.h"

namespace norvalume::system {
namespace {

// An exception out of the work ends the program, as out of any thread's function.
DWORD WINAPI RunWork(void* parameter) noexcept {
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
  (*work)();
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  const HANDLE thread = CreateThread(nullptr, 0, RunWork, owned.get(), 0, nullptr);
  if (thread == nullptr) {
    LogSystemError("starting a thread");
    return false;
  }
  owned.release();  // the thread's now
  CloseHandle(thread);
  return true;
}

// A manual-reset event: once set it stays set, so a waiter that comes late does not wait.
struct OneShotSignal::State {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~State() {
    if (event != nullptr) CloseHandle(event);
  }
};

OneShotSignal::OneShotSignal() : state_(std::make_unique<State>()) {
  if (state_->event == nullptr) LogSystemError("making a signal");
}
OneShotSignal::~OneShotSignal() = default;

void OneShotSignal::Raise() {
  if (state_->event != nullptr) SetEvent(state_->event);
}

bool OneShotSignal::Await(Deadline until) {
  if (state_->event == nullptr) return false;
  for (;;) {
    // The wait counts whole milliseconds: a wait cut short of the deadline waits again.
    const DWORD result =
        WaitForSingleObject(state_->event, static_cast<DWORD>(MillisecondsLeft(until)) + 1);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_TIMEOUT) {
      LogSystemError("waiting for a signal");
      return false;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

void SleepFor(std::chrono::milliseconds time) {
  Sleep(static_cast<DWORD>(time.count()));
}

}  // namespace norvalume::system

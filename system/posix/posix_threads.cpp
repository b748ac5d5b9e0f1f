/*
 * Starts threads that nobody joins and passes a one-time signal between threads. Raise sets a flag
 * and notifies under a mutex; Await checks that flag under the same mutex, so a raise just before
 * the wait is not lost.
 */
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "system/debug_log.h"
#include "system/threads.h"

namespace norvalume::system {

bool StartDetachedThread(std::function<void()> work) {
  try {
    // A std::thread destroyed while still joinable ends the program, so the temporary is detached
    // at once.
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error& e) {
    LogDebug(std::string("starting a thread: ") + e.what());
    return false;
  }
}

struct OneShotSignal::State {
  std::mutex lock;
  std::condition_variable raised;
  bool isRaised = false;
};

OneShotSignal::OneShotSignal() : state_(std::make_unique<State>()) {}
OneShotSignal::~OneShotSignal() = default;

void OneShotSignal::Raise() {
  const std::lock_guard<std::mutex> hold(state_->lock);
  state_->isRaised = true;
  state_->raised.notify_all();
}

bool OneShotSignal::Await(Deadline until) {
  std::unique_lock<std::mutex> hold(state_->lock);
  // The predicate makes spurious wake-ups harmless.
  return state_->raised.wait_until(hold, until, [this] { return state_->isRaised; });
}

void SleepFor(std::chrono::milliseconds time) {
  std::this_thread::sleep_for(time);
}

}  // namespace norvalume::system

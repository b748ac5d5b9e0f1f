#pragma once
// Threads the program starts and never waits to end, and the signal one thread gives another. On
// Windows they are the system's own: the C++ library's there are built on a thread library whose
// timed wait was seen to miss a wake-up and then never to time out.
#include <chrono>
#include <functional>
#include <memory>

#include "system/clock.h"

namespace norvalume::system {

// Runs work on a new thread nobody joins; false, with work not run, when the system gives none.
bool StartDetachedThread(std::function<void()> work);

// Raised once by one thread and awaited by another: what the raiser wrote before Raise, the
// waiter reads after an Await that returned true.
class OneShotSignal {
 public:
  OneShotSignal();
  ~OneShotSignal();
  OneShotSignal(const OneShotSignal&) = delete;
  OneShotSignal& operator=(const OneShotSignal&) = delete;

  // Raises it; a waiter wakes now, a later one does not wait.
  void Raise();
  // True once raised, false when the deadline comes first.
  bool Await(Deadline until);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Waits on this thread for the time given.
void SleepFor(std::chrono::milliseconds time);

}  // namespace norvalume::system

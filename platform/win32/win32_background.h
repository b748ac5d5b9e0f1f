#pragma once
// Background work for the Windows edition: a thread for the work, and a message-only window that
// runs what it hands back on the window's thread; messages to a window are dispatched in modal
// loops too (menus, message boxes), where thread messages would be lost.
#include <windows.h>

#include <functional>
#include <memory>

namespace norvalume::platform::win32 {

class BackgroundWork {
 public:
  BackgroundWork();
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs work on a thread of its own, then its result on this thread, from the message loop.
  void Run(std::function<std::function<void()>()> work);

 private:
  struct Target {
    SRWLOCK lock = SRWLOCK_INIT;
    HWND window = nullptr;  // nullptr once gone: results are dropped
  };
  std::shared_ptr<Target> target_ = std::make_shared<Target>();
};

}  // namespace norvalume::platform::win32

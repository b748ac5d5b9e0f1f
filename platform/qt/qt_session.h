#pragma once
// How the Linux edition meets what is around it: SIGTERM, SIGHUP and SIGINT, a second start of the
// same gadget, the toolkit quitting, and the display going away. Signals only write a byte into a
// pipe; the program hears of them from the event loop.
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/posix_fd.h"

namespace norvalume::platform::qt {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void OnEndRequest(std::function<void()> ending);
  // A lock file per user and key holds the running gadget's process id; a later start sends it
  // SIGUSR1, which asks it to show itself.
  bool ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart);
  void ReleaseSingleInstance();
  // Runs lastWords at exit unless the program has ended through EndProgram (the X11 and Wayland
  // plugins end the process with exit() when their connection breaks).
  void OnDisplayLost(std::function<void()> lastWords);
  // The program is ending the ordinary way: last words are not needed.
  void Ending();

 private:
  void Drain();

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> ending_;
  std::function<void()> onAnotherStart_;
  posix::UniqueFd lock_;
  std::string lockPath_;
  bool quitHooked_ = false;
};

}  // namespace norvalume::platform::qt

#pragma once
// How the Linux edition meets what is around it: SIGTERM, SIGHUP and SIGINT, a second start of the
// same gadget, the toolkit quitting, and the display going away. Signals only write a byte into a
// pipe; the program hears of them, and of later starts, from the event loop.
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "system/posix/posix_single_instance.h"

namespace norvalume::platform::qt {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void OnEndRequest(std::function<void()> ending);
  // One gadget per user and key (posix::SingleInstance); a later start's request to show itself
  // reaches onAnotherStart from the event loop.
  bool ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart);
  void ReleaseSingleInstance();
  // Runs lastWords at exit unless the program has ended through EndProgram (the X11 and Wayland
  // plugins end the process with exit() when their connection breaks).
  void OnDisplayLost(std::function<void()> lastWords);
  // The program is ending the ordinary way: last words are not needed.
  void Ending();

 private:
  void Drain();
  // Hands a later start's request to show itself on, once it is whole.
  void TakeRequests();

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> ending_;
  std::function<void()> onAnotherStart_;
  system::posix::SingleInstance instance_;
  std::unique_ptr<QSocketNotifier> requests_;  // on instance_'s socket while claimed
  bool quitHooked_ = false;
};

}  // namespace norvalume::platform::qt

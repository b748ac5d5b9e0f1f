#pragma once
// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus): sent without waiting for the server, one per subject, a later one replacing it.
// Without a server only a log line says what was not shown.
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace norvalume::platform::qt {

class DesktopNotifier {
 public:
  DesktopNotifier();
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Sends notification; false when there is no session bus to send it on.
  bool Notify(const Notification& notification);

 private:
  struct Shown;  // what the server's answers update, shared with them
  std::shared_ptr<Shown> shown_;
};

}  // namespace norvalume::platform::qt

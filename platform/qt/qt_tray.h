#pragma once
// Notification icons on QSystemTrayIcon, keyed by window and number as the shell keys them.
// A desktop's tray that appears late, or restarts, gets the icons (again) when it comes.
#include <QSystemTrayIcon>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/platform.h"

namespace norvalume::platform::qt {

class QtPlatform;

class TrayIcons {
 public:
  explicit TrayIcons(QtPlatform& platform) : platform_(platform) {}
  ~TrayIcons();

  // kNimAdd, kNimModify or kNimDelete with the record; 1 on success, 0 otherwise.
  std::int32_t Notify(std::uint32_t message, const NotifyIconDataA& data);

  // The icon for a window and number, or nullptr; for tests.
  QSystemTrayIcon* Find(std::uint32_t window, std::uint32_t id);
  // What a press on that icon delivers to its window, as the shell would see it; for tests.
  void Activate(std::uint32_t window, std::uint32_t id, QSystemTrayIcon::ActivationReason reason);

 private:
  struct Entry {
    std::unique_ptr<QSystemTrayIcon> icon;
    std::uint32_t callbackMessage = 0;
  };
  void Apply(Entry& entry, const NotifyIconDataA& data);

  QtPlatform& platform_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Entry> icons_;
};

}  // namespace norvalume::platform::qt

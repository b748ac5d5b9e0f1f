#pragma once
// The icon as a StatusNotifierItem of our own on the session bus, for desktops whose tray is a
// StatusNotifierWatcher. Our own and not QSystemTrayIcon's, because only an item of our own can
// say NeedsAttention; Qt's asks for it only while it shows a message of its own.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace norvalume::platform::qt {

class StatusNotifierItem {
 public:
  // The item, announced to the watcher, or nullptr when the session has no watcher to announce it
  // to. onPress gets the left and right presses (Activate, ContextMenu), from the event loop.
  static std::unique_ptr<StatusNotifierItem> Register(const QIcon& icon, const QString& tip,
                                                      std::function<void(MouseButton)> onPress);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The tip's title.
  void SetToolTip(const QString& tip);
  // Status NeedsAttention or Active; latest is the tip's text under its title.
  void SetAttention(bool needed, const QString& latest);
  // True while a watcher is there to show it.
  bool Hosted() const;

  struct State;  // what the bus's questions read

 private:
  explicit StatusNotifierItem(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace norvalume::platform::qt

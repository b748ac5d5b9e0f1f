#pragma once
// The notification-area icon: a StatusNotifierItem of our own where the session has a watcher,
// else QSystemTrayIcon (XEmbed). A desktop's tray that appears late, or restarts, gets the icon
// (again) when it comes.
#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_notifier.h"
#include "platform/qt/qt_status_notifier.h"

namespace norvalume::platform::qt {

class QtWindow;

class QtTray final : public Tray {
 public:
  explicit QtTray(QtWindow& owner);
  ~QtTray() override;

  bool Add(const std::string& tip) override;
  bool SetToolTip(const std::string& tip) override;
  bool Remove() override;
  bool Shown() override;
  bool Notify(const Notification& notification) override;
  bool SetAttention(bool needed, const std::string& latest) override;

  // The XEmbed icon while it is shown, else nullptr; for tests.
  QSystemTrayIcon* Icon() { return icon_.get(); }

 private:
  // Takes a press on either icon to the shell, queued as the shell's messages are.
  void Press(MouseButton button);
  // What QSystemTrayIcon shows: the tip, and the latest event under it.
  QString XembedTip() const;

  QtWindow& owner_;
  std::unique_ptr<StatusNotifierItem> item_;  // or, without a watcher, icon_
  std::unique_ptr<QSystemTrayIcon> icon_;
  QString tip_, latest_;
  DesktopNotifier notifier_;
};

}  // namespace norvalume::platform::qt

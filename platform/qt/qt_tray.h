#pragma once
// The notification-area icon on QSystemTrayIcon. A desktop's tray that appears late, or restarts,
// gets the icon (again) when it comes: Qt docks it whenever a tray is there.
#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_notifier.h"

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

  // The icon while it is shown, else nullptr; for tests.
  QSystemTrayIcon* Icon() { return icon_.get(); }

 private:
  QtWindow& owner_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  DesktopNotifier notifier_;
};

}  // namespace norvalume::platform::qt

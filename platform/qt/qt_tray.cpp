#include "platform/qt/qt_tray.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/forms/form_rules.h"
#include "platform/qt/qt_input.h"
#include "platform/qt/qt_window.h"

namespace norvalume::platform::qt {

QtTray::QtTray(QtWindow& owner) : owner_(owner) {
  owner_.AttachTray(this);
}

QtTray::~QtTray() {
  owner_.AttachTray(nullptr);
}

bool QtTray::Add(const std::string& tip) {
  if (icon_) return false;
  icon_ = std::make_unique<QSystemTrayIcon>(owner_.Icon());
  icon_->setToolTip(QString::fromStdString(forms::LongTipText(tip)));
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     std::optional<MouseButton> button;
                     if (reason == QSystemTrayIcon::Trigger) button = MouseButton::kLeft;
                     if (reason == QSystemTrayIcon::Context) button = MouseButton::kRight;
                     if (!button) return;
                     // Queued, not run inside the tray's own handler, as the shell's message is.
                     QPointer<QSystemTrayIcon> alive(icon_.get());
                     QMetaObject::invokeMethod(
                         QCoreApplication::instance(),
                         [this, alive, pressed = *button] {
                           if (alive && owner_.Loaded())
                             Dispatch([&] { owner_.Events().OnTrayPress(pressed); });
                         },
                         Qt::QueuedConnection);
                   });
  icon_->show();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::SetToolTip(const std::string& tip) {
  if (!icon_) return false;
  icon_->setToolTip(QString::fromStdString(forms::LongTipText(tip)));
  return true;
}

bool QtTray::Shown() {
  return icon_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::Notify(const Notification& notification) {
  return notifier_.Notify(notification);
}

bool QtTray::Remove() {
  if (!icon_) return false;
  icon_->hide();
  icon_.reset();
  return true;
}

}  // namespace norvalume::platform::qt

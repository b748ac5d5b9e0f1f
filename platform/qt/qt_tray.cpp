/*
 * Shows one tray icon for a window: a StatusNotifierItem where registering one succeeds, otherwise
 * a QSystemTrayIcon, so at most one of item_ and icon_ is set. Presses on either meet in Press,
 * which passes them to the window's events. The tip and the latest event text are kept here, so a
 * change to one can rebuild the whole XEmbed text. Add comes first: without an icon both setters
 * return false.
 */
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
  // A second Add leaves the present icon and its tip alone; Remove must come first.
  if (item_ || icon_) return false;
  tip_ = QString::fromStdString(forms::LongTipText(tip));
  item_ = StatusNotifierItem::Register(owner_.Icon(), tip_, [this](MouseButton b) { Press(b); });
  if (item_) return true;
  icon_ = std::make_unique<QSystemTrayIcon>(owner_.Icon());
  icon_->setToolTip(XembedTip());
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // Queued, not run inside the tray's own handler, as the shell's message is.
                     QPointer<QSystemTrayIcon> alive(icon_.get());
                     // The pointer turns null once icon_ is destroyed, by Remove or with this
                     // object, so a press still queued then is dropped before it touches the tray.
                     const auto press = [this, alive](MouseButton button) {
                       QMetaObject::invokeMethod(
                           QCoreApplication::instance(),
                           [this, alive, button] {
                             if (alive) Press(button);
                           },
                           Qt::QueuedConnection);
                     };
                     if (reason == QSystemTrayIcon::Trigger) press(MouseButton::kLeft);
                     if (reason == QSystemTrayIcon::Context) press(MouseButton::kRight);
                   });
  icon_->show();
  // On false icon_ stays set, so the setters still work and another Add is refused.
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::Press(MouseButton button) {
  if (owner_.Loaded()) Dispatch([&] { owner_.Events().OnTrayPress(button); });
}

QString QtTray::XembedTip() const {
  return latest_.isEmpty() ? tip_ : tip_ + QLatin1Char('\n') + latest_;
}

bool QtTray::SetToolTip(const std::string& tip) {
  tip_ = QString::fromStdString(forms::LongTipText(tip));
  if (item_)
    item_->SetToolTip(tip_);
  else if (icon_)
    icon_->setToolTip(XembedTip());
  else
    return false;
  return true;
}

bool QtTray::SetAttention(bool needed, const std::string& latest) {
  // Stored before the icon check, so text given before Add is already in the first XEmbed tooltip.
  latest_ = QString::fromStdString(latest);
  if (item_)
    item_->SetAttention(needed, latest_);
  else if (icon_)
    icon_->setToolTip(XembedTip());  // an XEmbed icon has no state to show
  else
    return false;
  return true;
}

bool QtTray::Shown() {
  if (item_) return item_->Hosted();
  return icon_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::Notify(const Notification& notification) {
  return notifier_.Notify(notification);
}

bool QtTray::Remove() {
  if (!item_ && !icon_) return false;
  item_.reset();
  if (icon_) icon_->hide();
  icon_.reset();
  return true;
}

}  // namespace norvalume::platform::qt

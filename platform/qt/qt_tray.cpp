#include "platform/qt/qt_tray.h"

#include <QMetaObject>
#include <cstring>

#include "platform/qt/qt_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/text_codec.h"

namespace norvalume::platform::qt {
namespace {

// The mouse message a press on the icon stands for.
std::intptr_t MouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return kWmLButtonDown;
    case QSystemTrayIcon::Context:
      return kWmRButtonDown;
    case QSystemTrayIcon::DoubleClick:
      return 0x203;  // WM_LBUTTONDBLCLK
    case QSystemTrayIcon::MiddleClick:
      return 0x207;  // WM_MBUTTONDOWN
    default:
      return 0;
  }
}

QString Tip(const NotifyIconDataA& data) {
  const std::size_t length = strnlen(data.szTip, sizeof data.szTip);
  return QString::fromStdString(NarrowToUtf8(std::string_view(data.szTip, length)));
}

}  // namespace

TrayIcons::~TrayIcons() = default;

void TrayIcons::Apply(Entry& entry, const NotifyIconDataA& data) {
  if ((data.uFlags & kNifIcon) != 0) entry.icon->setIcon(platform_.IconOf(data.hIcon));
  if ((data.uFlags & kNifTip) != 0) entry.icon->setToolTip(Tip(data));
  if ((data.uFlags & kNifMessage) != 0) entry.callbackMessage = data.uCallbackMessage;
}

std::int32_t TrayIcons::Notify(std::uint32_t message, const NotifyIconDataA& data) {
  const auto key = std::make_pair(data.hWnd, data.uID);
  const auto it = icons_.find(key);
  switch (message) {
    case kNimAdd: {
      if (it != icons_.end() || data.cbSize != sizeof(NotifyIconDataA)) return 0;
      Entry& entry = icons_[key];
      entry.icon = std::make_unique<QSystemTrayIcon>();
      Apply(entry, data);
      const std::uint32_t window = data.hWnd, id = data.uID;
      QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated,
                       [this, window, id](QSystemTrayIcon::ActivationReason reason) {
                         Activate(window, id, reason);
                       });
      // Qt docks the icon whenever a tray is, or later becomes, available.
      entry.icon->show();
      return QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0;
    }
    case kNimModify:
      if (it == icons_.end()) return 0;
      Apply(it->second, data);
      return 1;
    case kNimDelete:
      if (it == icons_.end()) return 0;
      it->second.icon->hide();
      icons_.erase(it);
      return 1;
    default:
      return 0;
  }
}

QSystemTrayIcon* TrayIcons::Find(std::uint32_t window, std::uint32_t id) {
  const auto it = icons_.find({window, id});
  return it == icons_.end() ? nullptr : it->second.icon.get();
}

void TrayIcons::Activate(std::uint32_t window, std::uint32_t id,
                         QSystemTrayIcon::ActivationReason reason) {
  const auto it = icons_.find({window, id});
  if (it == icons_.end() || it->second.callbackMessage == 0) return;
  const std::uint32_t callback = it->second.callbackMessage;
  const std::intptr_t mouse = MouseMessage(reason);
  if (mouse == 0) return;
  // Like the shell's message, the notification is queued, not run inside the tray's own handler.
  QMetaObject::invokeMethod(
      qApp,
      [this, window, callback, mouse] {
        if (QtForm* form = platform_.WindowOf(window)) form->WindowMessage(callback, mouse);
      },
      Qt::QueuedConnection);
}

}  // namespace norvalume::platform::qt

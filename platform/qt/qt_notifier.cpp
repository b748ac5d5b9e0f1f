/*
 * Builds a Notify call for the desktop's notification server and sends it asynchronously over the
 * session bus. The reply carries the id the server gave, which is kept under the notification's
 * subject, and the next notification of that subject hands the id back. The reply handler holds
 * its own share of this state, so an answer that comes after the notifier is destroyed still has
 * somewhere to write.
 */
#include "platform/qt/qt_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "system/debug_log.h"

namespace norvalume::platform::qt {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kDesktopEntry[] = "org.norvalume.Norvalume";  // the package's desktop file
constexpr char kThemeIcon[] = "norvalume";

}  // namespace

struct DesktopNotifier::Shown {
  std::map<std::string, uint> ids;  // the server's id of each subject's notification
  bool failureLogged = false;       // one line, not one a refresh
};

DesktopNotifier::DesktopNotifier() : shown_(std::make_shared<Shown>()) {}
DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::Notify(const Notification& notification) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // exchange sets the flag and returns its old value, so a run of failures logs the first; a
    // successful reply arms it again.
    if (!std::exchange(shown_->failureLogged, true))
      system::LogDebug("no session bus: notifications are not shown (" + notification.summary +
                       ")");
    return false;
  }
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
  // The server expects this hint as a D-Bus byte, hence uchar and not int: 1 is normal, 2
  // critical.
  const uchar urgency = notification.urgency == Notification::Urgency::kCritical ? 2 : 1;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(urgency));
  if (!notification.category.empty())
    hints.insert(QStringLiteral("category"), QString::fromStdString(notification.category));
  const auto known = shown_->ids.find(notification.subject);
  // 0 asks for a new notification; a known id, say 7, has the server replace number 7.
  const uint replaces = known == shown_->ids.end() ? 0 : known->second;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  // Notify fixes this order. The empty list means no buttons, and -1 leaves the timeout to the
  // server.
  call << QStringLiteral("Norvalume") << replaces << QString::fromLatin1(kThemeIcon)
       << QString::fromStdString(notification.summary) << QString::fromStdString(notification.body)
       << QStringList() << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [shown = shown_, subject = notification.subject,
                    summary = notification.summary](QDBusPendingCallWatcher* done) {
                     const QDBusPendingReply<uint> reply = *done;
                     if (reply.isError()) {
                       if (!std::exchange(shown->failureLogged, true))
                         system::LogDebug("no notification server (" +
                                          reply.error().message().toStdString() +
                                          "): not shown: " + summary);
                     } else {
                       shown->ids[subject] = reply.value();
                       shown->failureLogged = false;
                     }
                     // Not a plain delete: the watcher is still emitting the signal that runs
                     // this.
                     done->deleteLater();
                   });
  return true;
}

}  // namespace norvalume::platform::qt

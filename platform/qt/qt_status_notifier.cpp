/*
 * Publishes the tray icon as an object on the session bus that answers property reads and presses.
 * Register fills the shared State, exports an ItemObject, takes a service name and announces that
 * name to the tray's watcher. Trays then read the properties through handleMessage, while the
 * setters change the state under its lock and emit a signal that tells them to read again. Presses
 * go the other way, from the bus call through the event loop to onPress.
 */
#include "platform/qt/qt_status_notifier.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <mutex>

#include "system/debug_log.h"

namespace norvalume::platform::qt::sni {

// The item's pictures: ARGB32, four bytes a pixel in network order, row after row.
struct Image {
  int width = 0;
  int height = 0;
  // Holds width * height * 4 bytes: 1024 for a picture of 16 by 16.
  QByteArray argb;
};
using Images = QList<Image>;

struct ToolTip {
  QString iconName;
  Images images;
  QString title;
  QString text;
};

// QtDBus derives the wire type from what this writes, here (iiay). The order must agree with
// kIntrospection and with the reading operator below.
QDBusArgument& operator<<(QDBusArgument& arg, const Image& image) {
  arg.beginStructure();
  arg << image.width << image.height << image.argb;
  arg.endStructure();
  return arg;
}
// qDBusRegisterMetaType requires the reading direction as well, with the fields in the order they
// were written.
const QDBusArgument& operator>>(const QDBusArgument& arg, Image& image) {
  arg.beginStructure();
  arg >> image.width >> image.height >> image.argb;
  arg.endStructure();
  return arg;
}
// Gives the wire type (sa(iiay)ss); the nested pictures go through Image's operator.
QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& tip) {
  arg.beginStructure();
  arg << tip.iconName << tip.images << tip.title << tip.text;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& tip) {
  arg.beginStructure();
  arg >> tip.iconName >> tip.images >> tip.title >> tip.text;
  arg.endStructure();
  return arg;
}

}  // namespace norvalume::platform::qt::sni

// Stands outside the namespaces, because the macro specializes a Qt template that does not live in
// them.
Q_DECLARE_METATYPE(norvalume::platform::qt::sni::Image)
Q_DECLARE_METATYPE(norvalume::platform::qt::sni::ToolTip)

namespace norvalume::platform::qt {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItem[] = "org.kde.StatusNotifierItem";
// The announcement carries just the service name, and trays look for the item at this conventional
// path, so it cannot be changed freely.
constexpr char kPath[] = "/StatusNotifierItem";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Kept in step by hand with kPropertyNames, State::Property and the members handleMessage accepts.
// A property listed here without a branch in Property would be answered with UnknownProperty.
constexpr char kIntrospection[] = R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
)xml";

// What GetAll reports. Each name needs a branch in State::Property, which gives an invalid
// QVariant for names it does not know.
constexpr const char* kPropertyNames[] = {"Category",
                                          "Id",
                                          "Title",
                                          "Status",
                                          "WindowId",
                                          "IconName",
                                          "IconPixmap",
                                          "OverlayIconName",
                                          "OverlayIconPixmap",
                                          "AttentionIconName",
                                          "AttentionIconPixmap",
                                          "AttentionMovieName",
                                          "ToolTip",
                                          "ItemIsMenu",
                                          "Menu"};

// Qt holds a pixel as one number, 0xAARRGGBB, whose bytes lie in memory in the machine's own
// order. Shifting by 24, 16, 8 and 0 writes alpha, red, green, blue on any machine: 0x80FF0000
// becomes 80 FF 00 00.
sni::Image ToItemImage(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  sni::Image image{argb.width(), argb.height(), {}};
  image.argb.reserve(argb.width() * argb.height() * 4);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      for (int shift = 24; shift >= 0; shift -= 8)
        image.argb.append(static_cast<char>(row[x] >> shift & 0xFF));
  }
  return image;
}

// The icon at the sizes trays draw, and the same with a warning dot for NeedsAttention.
void MakeImages(const QIcon& icon, sni::Images& plain, sni::Images& attention) {
  // The sizes must rise for the duplicate test below to work. An icon whose largest picture is 32
  // pixels wide gives 32 again when asked for 48 and 64, and both are skipped.
  for (const int side : {16, 22, 24, 32, 48, 64}) {
    QImage picture = icon.pixmap(QSize(side, side), 1.0).toImage();
    // An icon is not drawn larger than its largest picture: each size once.
    if (picture.isNull() || (!plain.isEmpty() && plain.back().width >= picture.width())) continue;
    plain.append(ToItemImage(picture));
    // The plain picture is already stored, so the dot marks the attention copy alone. ToItemImage
    // turns the premultiplied pixels back into straight alpha.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dot sits in the lower right corner. In a 32 pixel picture it is 17.6 across with an
    // outline of 2.2, in a 16 pixel one 8.8 and 1.1; the floor of 1 matters below 15 pixels.
    const qreal dot = picture.width() * 0.55;
    painter.setPen(QPen(Qt::white, std::max(1.0, dot / 8)));
    painter.setBrush(QColor(0xE8, 0x59, 0x0C));
    painter.drawEllipse(QRectF(picture.width() - dot, picture.height() - dot, dot, dot)
                            .adjusted(0.5, 0.5, -0.5, -0.5));
    // Painting has to be finished before the picture's pixels are read.
    painter.end();
    attention.append(ToItemImage(picture));
  }
}

// The object at /StatusNotifierItem. The bus may ask from its own thread: the state it reads is
// behind the state's lock, and presses go to the event loop.
class ItemObject final : public QDBusVirtualObject {
 public:
  explicit ItemObject(std::weak_ptr<StatusNotifierItem::State> state) : state_(std::move(state)) {}
  QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // Weak, because State owns this object: a shared pointer back would be a cycle, and neither
  // would be freed.
  std::weak_ptr<StatusNotifierItem::State> state_;
};

}  // namespace

struct StatusNotifierItem::State {
  // onPress, service and the pictures are set before the object is exported and not changed
  // afterwards, so they need no guard.
  std::function<void(MouseButton)> onPress;
  QString service;
  sni::Images images, attentionImages;
  std::unique_ptr<QDBusServiceWatcher> watcher;
  std::unique_ptr<ItemObject> object;

  mutable std::mutex lock;  // guards what follows
  QString tip, latest;
  bool attention = false;
  bool hosted = false;

  // Gives an invalid QVariant for an unknown name. The lock is held for the whole lookup and is
  // not recursive, so a caller must not hold it already.
  QVariant Property(const QString& name) const {
    const std::lock_guard<std::mutex> held(lock);
    if (name == "Category") return QStringLiteral("ApplicationStatus");
    if (name == "Id") return QStringLiteral("norvalume");
    if (name == "Title") return QStringLiteral("Norvalume");
    if (name == "Status")
      return attention ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
    if (name == "WindowId") return 0;
    if (name == "IconPixmap") return QVariant::fromValue(images);
    if (name == "AttentionIconPixmap") return QVariant::fromValue(attentionImages);
    if (name == "OverlayIconPixmap") return QVariant::fromValue(sni::Images());
    // Empty names leave trays to use the pictures instead of looking for a themed icon.
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
        name == "AttentionMovieName")
      return QString();
    if (name == "ToolTip") return QVariant::fromValue(sni::ToolTip{{}, {}, tip, latest});
    if (name == "ItemIsMenu") return false;
    if (name == "Menu")
      return QVariant::fromValue(
          QDBusObjectPath("/NO_DBUSMENU"));  // no menu tree: asks ContextMenu
    return {};
  }

  // The setters call this after letting go of the lock. Apart from NewStatus, the signals carry no
  // value: they say what to read again.
  void Emit(const char* signal, const QVariantList& arguments = {}) const {
    QDBusMessage message = QDBusMessage::createSignal(kPath, kItem, signal);
    message.setArguments(arguments);
    QDBusConnection::sessionBus().send(message);
  }

  // Tells the watcher of the item; again whenever a watcher (re)starts.
  void Announce() const {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                       "RegisterStatusNotifierItem");
    call << service;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                     [](QDBusPendingCallWatcher* done) {
                       // A refusal is logged and nothing is undone: the item stays on the bus and
                       // is announced again when a watcher next starts.
                       if (done->isError())
                         system::LogDebug("the tray's watcher refused the icon: " +
                                          done->error().message().toStdString());
                       done->deleteLater();
                     });
  }
};

// True means the call was answered here; false hands it back to Qt.
bool ItemObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Held for the length of the call, so the state cannot vanish while its properties are read.
  const std::shared_ptr<StatusNotifierItem::State> state = state_.lock();
  if (!state) return false;
  const QString member = message.member();
  const QList<QVariant> args = message.arguments();
  if (message.interface() == kProperties) {
    if (member == "Get" && args.size() == 2) {
      // A question about another interface gives the same invalid value as an unknown name, and so
      // the same error.
      const QVariant value =
          args[0].toString() == kItem ? state->Property(args[1].toString()) : QVariant();
      // Get's reply is a D-Bus variant, so the value is wrapped in QDBusVariant; in GetAll the map
      // type does this for its entries.
      connection.send(
          value.isValid()
              ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
              : message.createErrorReply(QDBusError::UnknownProperty, "no such property"));
      return true;
    }
    if (member == "GetAll" && args.size() == 1) {
      QVariantMap all;
      // For another interface the reply is an empty map, not an error.
      if (args[0].toString() == kItem)
        for (const char* name : kPropertyNames) all.insert(name, state->Property(name));
      connection.send(message.createReply(all));
      return true;
    }
    if (member == "Set") {
      connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, "read only"));
      return true;
    }
    return false;
  }
  // Stays empty for SecondaryActivate and Scroll, which are answered but press nothing.
  std::optional<MouseButton> button;
  if (member == "Activate")
    button = MouseButton::kLeft;
  else if (member == "ContextMenu")
    button = MouseButton::kRight;
  else if (member != "SecondaryActivate" && member != "Scroll")
    return false;
  // Answered before the press is handled, so the tray does not wait however long onPress takes.
  connection.send(message.createReply());
  // The queued press holds the state weakly: if the item is destroyed before the event loop gets
  // to it, the press is dropped.
  if (button)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = state_, pressed = *button] {
          if (const auto alive = weak.lock()) alive->onPress(pressed);
        },
        Qt::QueuedConnection);
  return true;
}

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Register(
    const QIcon& icon, const QString& tip, std::function<void(MouseButton)> onPress) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(kWatcher).value())
    return nullptr;
  // A static's initializer runs once per process, here before the first item is exported and its
  // types are marshalled.
  static const bool typesKnown = [] {
    qDBusRegisterMetaType<sni::Image>();
    qDBusRegisterMetaType<sni::Images>();
    qDBusRegisterMetaType<sni::ToolTip>();
    return true;
  }();
  (void)typesKnown;
  auto state = std::make_shared<State>();
  state->onPress = std::move(onPress);
  state->tip = tip;
  // The watcher was found running just above; from here on its coming and going keeps this up to
  // date.
  state->hosted = true;
  // Process 4321 takes the name org.kde.StatusNotifierItem-4321-1.
  state->service =
      QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
  MakeImages(icon, state->images, state->attentionImages);
  state->object = std::make_unique<ItemObject>(state);
  // Object first, then name, then announcement: when the watcher hears of the item, its properties
  // can already be read. If the name is refused, the object is taken off again.
  if (!bus.registerVirtualObject(kPath, state->object.get())) return nullptr;
  if (!bus.registerService(state->service)) {
    bus.unregisterObject(kPath);
    return nullptr;
  }
  state->watcher = std::make_unique<QDBusServiceWatcher>(
      kWatcher, bus,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  // State owns the watcher whose connections use this, so a raw pointer suffices; a shared one
  // captured there would keep State alive for good.
  State* raw = state.get();
  QObject::connect(state->watcher.get(), &QDBusServiceWatcher::serviceRegistered, [raw] {
    {
      const std::lock_guard<std::mutex> held(raw->lock);
      raw->hosted = true;
    }
    raw->Announce();
  });
  QObject::connect(state->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, [raw] {
    const std::lock_guard<std::mutex> held(raw->lock);
    raw->hosted = false;
  });
  state->Announce();
  // The constructor is private, out of make_unique's reach.
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(state)));
}

StatusNotifierItem::StatusNotifierItem(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Both registrations end before state_ lets go of the object, so the bus does not keep a path to a
// destroyed ItemObject.
StatusNotifierItem::~StatusNotifierItem() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(state_->service);  // the watcher sees the name go, and forgets the item
  bus.unregisterObject(kPath);
}

void StatusNotifierItem::SetToolTip(const QString& tip) {
  {
    const std::lock_guard<std::mutex> held(state_->lock);
    // An unchanged tip sends no signal, so it may be set again on each refresh.
    if (state_->tip == tip) return;
    state_->tip = tip;
  }
  state_->Emit("NewToolTip");
}

void StatusNotifierItem::SetAttention(bool needed, const QString& latest) {
  bool statusChanged = false, tipChanged = false;
  {
    const std::lock_guard<std::mutex> held(state_->lock);
    // exchange stores the new value and returns the old one, so comparing that with the new one
    // tells a change. Going from false and an empty text to true and "Rain" sends both signals
    // below; the same call again sends none.
    statusChanged = std::exchange(state_->attention, needed) != needed;
    tipChanged = std::exchange(state_->latest, latest) != latest;
  }
  if (tipChanged) state_->Emit("NewToolTip");
  if (statusChanged)
    state_->Emit("NewStatus",
                 {needed ? QStringLiteral("NeedsAttention") : QStringLiteral("Active")});
}

bool StatusNotifierItem::Hosted() const {
  const std::lock_guard<std::mutex> held(state_->lock);
  return state_->hosted;
}

}  // namespace norvalume::platform::qt

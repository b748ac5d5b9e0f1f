/*
 * Talks to the X server over Qt's own xcb connection: asks where a window really stands, requests
 * a move, and keeps a window off the taskbar and pager. Without an X11 connection StandsAt gives
 * nullopt and the other two do nothing. Positions are device pixels relative to the root window.
 * Replies belong to the caller and are released with free.
 */
#include "platform/qt/qt_x11.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace norvalume::platform::qt {
namespace {

// Waits for the server's answer. The 0 lets the server create a name it does not know, so
// XCB_ATOM_NONE means that the request failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

std::optional<QPoint> StandsAt(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || window.windowHandle() == nullptr) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // Translating the window's own corner (0, 0) to the root works even when a window manager has
  // put the window inside a frame, where its plain geometry would be relative to that frame.
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
  if (reply == nullptr) return std::nullopt;
  const QPoint at(reply->dst_x, reply->dst_y);
  std::free(reply);
  return at;
}

void AskToMove(QWidget& window, QPoint to) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || window.windowHandle() == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
  // The values must follow the order of the mask bits, x before y. Negative places survive the
  // cast: -10 is sent as 4294967286, whose low bits the server reads as -10.
  const std::uint32_t place[] = {static_cast<std::uint32_t>(to.x()),
                                 static_cast<std::uint32_t>(to.y())};
  // For a mapped window the window manager may intercept this and choose another place, so a
  // caller must check again to know the result.
  xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  xcb_flush(connection);
}

void SkipTaskbar(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // The window's own id: after Qt re-creates a native window the widget's cached winId() is stale.
  window.winId();
  // The winId() call above also creates the native window if there was none, so windowHandle() can
  // be used here.
  const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
  const xcb_atom_t property = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skip[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                             Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};

  // Not yet mapped: the property is what the window manager reads when the window maps. Qt 6.4
  // sets no such state for tool windows, and keeps atoms it does not manage when it maps one.
  std::vector<xcb_atom_t> missing(std::begin(skip), std::end(skip));
  // The length 64 counts 32-bit units, so up to 64 atoms are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, property, XCB_ATOM_ATOM, 0, 64), nullptr);
  if (reply != nullptr) {
    const auto* present = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 8 bytes make two atoms. An absent property gives 0, and both atoms
    // stay in missing, as they do when there is no reply.
    const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    std::erase_if(missing, [&](xcb_atom_t a) {
      return std::find(present, present + count, a) != present + count;
    });
    std::free(reply);
  }
  // Appending keeps states that others have set, and leaving out those present stops repeated
  // calls from piling up duplicates.
  if (!missing.empty()) {
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(missing.size()), missing.data());
  }
  // Already mapped: only a request to the root window changes the state (ignored otherwise).
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = id;
  request.type = property;
  request.data.data32[0] = 1;  // _NET_WM_STATE_ADD
  request.data.data32[1] = skip[0];
  request.data.data32[2] = skip[1];
  request.data.data32[3] = 1;  // from an ordinary application
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The message names the window but goes to the root, where this mask delivers it to the window
  // manager.
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
}

}  // namespace norvalume::platform::qt

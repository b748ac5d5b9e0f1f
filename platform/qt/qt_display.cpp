/*
 * Reads the display-related environment and arguments, then picks a window system: an explicit
 * user choice comes first, then X11 when a Wayland session also has a working X server, and
 * otherwise Qt's own choice.
 */
#include "platform/qt/qt_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace norvalume::platform::qt {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

WindowSystem ChooseWindowSystem(const DisplaySetting& s, bool (*xAnswers)(const std::string&)) {
  if (!s.qpaPlatform.empty() || s.platformArgument) return WindowSystem::kAsQtChooses;
  const bool wayland = !s.waylandDisplay.empty() || s.sessionType == "wayland";
  // An empty display name short-circuits the test, so no connection is tried without DISPLAY.
  const bool x11 = !s.x11Display.empty() && xAnswers(s.x11Display);
  if (wayland && x11) return WindowSystem::kX11;
  if (wayland || x11) return WindowSystem::kAsQtChooses;
  return WindowSystem::kNone;
}

DisplaySetting CurrentDisplaySetting(int argc, char** argv) {
  DisplaySetting s{Variable("QT_QPA_PLATFORM"), false, Variable("XDG_SESSION_TYPE"),
                   Variable("WAYLAND_DISPLAY"), Variable("DISPLAY")};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      s.platformArgument = true;
  }
  return s;
}

bool XServerAnswers(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  // xcb_connect returns a connection object even when it fails, so it must be released on both
  // outcomes, and only after the error has been read.
  xcb_disconnect(connection);
  return answers;
}

}  // namespace norvalume::platform::qt

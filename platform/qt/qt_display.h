#pragma once
// Which window system the Linux edition runs on. A floating gadget needs what Wayland gives no
// ordinary client (its own position, staying above, a place to save), so on a Wayland session it
// prefers X11 through Xwayland whenever an X server answers; the user's own choice wins.
#include <string>

namespace norvalume::platform::qt {

// What the choice depends on: the environment's variables (empty for unset) and the arguments.
struct DisplaySetting {
  std::string qpaPlatform;        // QT_QPA_PLATFORM
  bool platformArgument = false;  // -platform on the command line
  std::string sessionType;        // XDG_SESSION_TYPE
  std::string waylandDisplay;     // WAYLAND_DISPLAY
  std::string x11Display;         // DISPLAY
};

enum class WindowSystem {
  kAsQtChooses,  // the user chose, or there is nothing to prefer
  kX11,          // Wayland session with an X server beside it
  kNone,         // neither Wayland nor X11: nothing to show a window on
};

// The window system for a setting; xAnswers tells whether the X display can be opened and is
// asked only when that matters.
WindowSystem ChooseWindowSystem(const DisplaySetting& setting,
                                bool (*xAnswers)(const std::string&));

// The setting of this process.
DisplaySetting CurrentDisplaySetting(int argc, char** argv);

// Whether an X server accepts a connection on the display.
bool XServerAnswers(const std::string& display);

}  // namespace norvalume::platform::qt

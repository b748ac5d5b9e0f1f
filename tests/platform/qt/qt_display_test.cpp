// The Linux edition's choice of window system, from the environment alone.
#include <gtest/gtest.h>

#include "platform/qt/qt_display.h"

namespace norvalume::platform::qt {
namespace {

bool Answers(const std::string&) {
  return true;
}
bool Silent(const std::string&) {
  return false;
}

TEST(WindowSystemChoice, PrefersXwaylandOnWaylandSessionsUnlessTheUserChose) {
  struct Case {
    DisplaySetting setting;
    bool xAnswers;
    WindowSystem expected;
  };
  const Case cases[] = {
      // Wayland session, Xwayland beside it: X11, whichever variable tells it is Wayland.
      {{"", false, "wayland", "wayland-0", ":0"}, true, WindowSystem::kX11},
      {{"", false, "", "wayland-0", ":0"}, true, WindowSystem::kX11},
      {{"", false, "wayland", "", ":0"}, true, WindowSystem::kX11},
      // The user's choice wins, by variable or argument.
      {{"wayland", false, "wayland", "wayland-0", ":0"}, true, WindowSystem::kAsQtChooses},
      {{"", true, "wayland", "wayland-0", ":0"}, true, WindowSystem::kAsQtChooses},
      // Wayland alone, or an X display that does not answer: native Wayland.
      {{"", false, "wayland", "wayland-0", ""}, true, WindowSystem::kAsQtChooses},
      {{"", false, "wayland", "wayland-0", ":0"}, false, WindowSystem::kAsQtChooses},
      // Plain X11 sessions are left to Qt.
      {{"", false, "x11", "", ":0"}, true, WindowSystem::kAsQtChooses},
      // Nothing to show a window on.
      {{"", false, "x11", "", ":0"}, false, WindowSystem::kNone},
      {{"", false, "tty", "", ""}, true, WindowSystem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.sessionType + " wayland=" + c.setting.waylandDisplay +
                 " x=" + c.setting.x11Display + " qpa=" + c.setting.qpaPlatform);
    EXPECT_EQ(ChooseWindowSystem(c.setting, c.xAnswers ? Answers : Silent), c.expected);
  }
}

TEST(WindowSystemChoice, SeesThePlatformArgumentInEitherForm) {
  char program[] = "norvalume", flag[] = "-platform", name[] = "wayland",
       joined[] = "-platform=xcb", other[] = "-style";
  char* separate[] = {program, flag, name};
  char* together[] = {program, joined};
  char* neither[] = {program, other, name};
  EXPECT_TRUE(CurrentDisplaySetting(3, separate).platformArgument);
  EXPECT_TRUE(CurrentDisplaySetting(2, together).platformArgument);
  EXPECT_FALSE(CurrentDisplaySetting(3, neither).platformArgument);
}

}  // namespace
}  // namespace norvalume::platform::qt

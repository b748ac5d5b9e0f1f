// Keeping the window reachable: which saved places stand, and where the others go.
#include "shell/placement.h"

#include <gtest/gtest.h>

namespace norvalume::shell {
namespace {

using platform::ScreenArea;
using platform::TwipRect;

constexpr float kPx = 15;         // twips per pixel
constexpr float kMin = 20 * kPx;  // 20 pixels must be seen
// A screen with a 40-pixel taskbar at its foot, and a second monitor without one.
const ScreenArea kLeftScreen{{0, 0, 1920 * kPx, 1080 * kPx}, {0, 0, 1920 * kPx, 1040 * kPx}};
const ScreenArea kRightScreen{{1920 * kPx, 0, 1280 * kPx, 1024 * kPx},
                              {1920 * kPx, 0, 1280 * kPx, 1024 * kPx}};

TEST(Placement, WindowsOffEveryScreenComeBackToTheNearest) {
  const struct {
    const char* what;
    float left, top;  // pixels
    float expectedLeft, expectedTop;
  } cases[] = {
      {"well inside", 400, 200, 400, 200},
      {"on the second monitor", 2500, 300, 2500, 300},
      {"21 pixels still showing at the right", 3179, 300, 3179, 300},
      {"19 pixels showing at the right", 3181, 300, 3200 - 150, 300},
      {"past the second monitor", 5000, 300, 3200 - 150, 300},
      {"left of every screen", -2000, 100, 0, 100},
      {"above", 100, -900, 100, 0},
      {"below the shorter screen, right of the taller", 2500, 1030, 2500, 1024 - 47},
      {"far below and left", -500, 5000, 0, 1040 - 47},
      {"half over the taskbar, enough showing", 100, 1010, 100, 1010},
      {"under the taskbar, on the screen", 100, 1045, 100, 1045},
      {"under the taskbar, 19 pixels on the screen", 100, 1061, 100, 1040 - 47},
  };
  for (const auto& c : cases) {
    const TwipRect moved = KeepReachable({c.left * kPx, c.top * kPx, 150 * kPx, 47 * kPx},
                                         {kLeftScreen, kRightScreen}, kMin, kMin);
    EXPECT_EQ(moved.left, c.expectedLeft * kPx) << c.what;
    EXPECT_EQ(moved.top, c.expectedTop * kPx) << c.what;
    EXPECT_EQ(moved.width, 150 * kPx) << c.what;
  }
}

TEST(Placement, EdgeCases) {
  const TwipRect window{-99999, -99999, 2250, 705};
  const TwipRect same = KeepReachable(window, {}, kMin, kMin);  // no screens known: left alone
  EXPECT_EQ(same.left, window.left);
  // A window wider than the screen goes to its left edge.
  const ScreenArea screen{{0, 0, 15000, 11000}, {0, 0, 15000, 11000}};
  const TwipRect wide = KeepReachable({5000, 100, 20000, 705}, {screen}, kMin, kMin);
  EXPECT_EQ(wide.left, 5000);  // enough of it shows already
  const TwipRect off = KeepReachable({-30000, 100, 20000, 705}, {screen}, kMin, kMin);
  EXPECT_EQ(off.left, 0);
}

TEST(Placement, APlaceUnderAPanelStands) {
  // A 40-pixel panel at the top of a 1366 × 768 screen, a 48-pixel bar at its foot.
  const ScreenArea screen{{0, 0, 1366 * kPx, 768 * kPx}, {0, 40 * kPx, 1366 * kPx, 680 * kPx}};
  for (const float top : {0.0f, 721.0f}) {
    const TwipRect moved = KeepReachable({0, top * kPx, 150 * kPx, 47 * kPx}, {screen}, kMin, kMin);
    EXPECT_EQ(moved.top, top * kPx);
    EXPECT_EQ(moved.left, 0);
  }
}

}  // namespace
}  // namespace norvalume::shell

#include "shell/placement.h"

#include <algorithm>
#include <limits>

namespace norvalume::shell {
namespace {

float Right(const platform::TwipRect& r) {
  return r.left + r.width;
}
float Bottom(const platform::TwipRect& r) {
  return r.top + r.height;
}

bool EnoughOn(const platform::TwipRect& window, const platform::TwipRect& area, float minWidth,
              float minHeight) {
  const float width = std::min(Right(window), Right(area)) - std::max(window.left, area.left);
  const float height = std::min(Bottom(window), Bottom(area)) - std::max(window.top, area.top);
  return width >= minWidth && height >= minHeight;
}

// Squared distance between two rectangles: 0 when they touch or overlap.
double Distance(const platform::TwipRect& a, const platform::TwipRect& b) {
  const double dx = std::max({0.0f, b.left - Right(a), a.left - Right(b)});
  const double dy = std::max({0.0f, b.top - Bottom(a), a.top - Bottom(b)});
  return dx * dx + dy * dy;
}

// start moved as little as possible so that [start, start + length) lies in [from, from + room),
// or begins at from when it is longer than the room.
float Clamp(float start, float length, float from, float room) {
  return length >= room ? from : std::clamp(start, from, from + room - length);
}

}  // namespace

platform::TwipRect KeepReachable(platform::TwipRect window,
                                 const std::vector<platform::ScreenArea>& screens, float minWidth,
                                 float minHeight) {
  if (screens.empty()) return window;
  const platform::TwipRect* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const platform::ScreenArea& screen : screens) {
    if (EnoughOn(window, screen.whole, minWidth, minHeight)) return window;
    if (const double d = Distance(window, screen.work); d < best) {
      best = d;
      nearest = &screen.work;
    }
  }
  window.left = Clamp(window.left, window.width, nearest->left, nearest->width);
  window.top = Clamp(window.top, window.height, nearest->top, nearest->height);
  return window;
}

}  // namespace norvalume::shell

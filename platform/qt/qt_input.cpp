/*
 * Maps Qt's left, right and middle buttons to the shell's own; the others give nullopt, which
 * callers must handle.
 */
#include "platform/qt/qt_input.h"

namespace norvalume::platform::qt {

std::optional<MouseButton> ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::kLeft;
    case Qt::RightButton:
      return MouseButton::kRight;
    case Qt::MiddleButton:
      return MouseButton::kMiddle;
    default:
      return std::nullopt;
  }
}

}  // namespace norvalume::platform::qt

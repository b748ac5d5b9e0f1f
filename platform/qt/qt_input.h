#pragma once
// Input on Qt turned into the shell's terms, and the fence that keeps exceptions out of Qt's loop.
#include <Qt>
#include <exception>
#include <optional>

#include "platform/platform.h"
#include "system/debug_log.h"

namespace norvalume::platform::qt {

// The button of a press; nullopt for buttons the shell does not know.
std::optional<MouseButton> ToMouseButton(Qt::MouseButton button);

// Runs an event handler; an exception it throws goes to the debug log, never into Qt's loop.
template <typename F>
void Dispatch(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    system::LogDebug(e.what());
  } catch (...) {
    system::LogDebug("unexpected failure in an event handler");
  }
}

}  // namespace norvalume::platform::qt

/*
 * Maps a mode number to a band before touching the window, so a number outside 0 to 2, such as 3
 * or -1, leaves the window as it was.
 */
#include "shell/stacking.h"

namespace norvalume::shell {

std::optional<platform::Stacking> StackingForMode(std::int16_t mode) {
  switch (mode) {
    case 0:
      return platform::Stacking::kOrdinary;
    case 1:
      return platform::Stacking::kTopmost;
    case 2:
      return platform::Stacking::kTopOfBand;
    default:
      return std::nullopt;
  }
}

bool ApplyStackingMode(platform::Window& window, std::int16_t mode) {
  const std::optional<platform::Stacking> stacking = StackingForMode(mode);
  if (stacking) window.SetStacking(*stacking);
  return stacking.has_value();
}

}  // namespace norvalume::shell

#pragma once
// Stacking modes: 0 ordinary, 1 topmost, 2 top of the present band.
#include <cstdint>

#include "platform/platform.h"

namespace norvalume::shell {

// SetWindowPos's result for modes 0 … 2 (position and size kept, the window shown); 0 otherwise.
std::int32_t SetWindowZOrder(platform::Platform& platform, platform::Form& window,
                             std::int16_t mode);

// Applies mode to the status window; the result is not used.
void SetTopMost(platform::Platform& platform, platform::Form& window, std::int16_t mode);

}  // namespace norvalume::shell

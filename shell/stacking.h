#pragma once
// Stacking modes, as numbers: 0 ordinary, 1 topmost, 2 top of the present band.
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace norvalume::shell {

// The band for a mode; nullopt for a number that is no mode.
std::optional<platform::Stacking> StackingForMode(std::int16_t mode);

// Puts window into the mode's band (keeping its place and showing it); false, doing nothing, for a
// number that is no mode.
bool ApplyStackingMode(platform::Window& window, std::int16_t mode);

}  // namespace norvalume::shell

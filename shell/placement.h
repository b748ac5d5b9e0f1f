#pragma once
// Keeping the status window where the user can reach it: on some screen's work area.
#include <vector>

#include "platform/platform.h"

namespace norvalume::shell {

// window as it stands when at least minWidth × minHeight of it lies on one of the work areas;
// otherwise moved into the nearest area, each coordinate only as far as needed. All in twips; the
// size is kept. No areas: window as it stands.
platform::TwipRect KeepReachable(platform::TwipRect window,
                                 const std::vector<platform::TwipRect>& areas, float minWidth,
                                 float minHeight);

}  // namespace norvalume::shell

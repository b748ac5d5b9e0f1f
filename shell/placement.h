#pragma once
// Keeping the status window where the user can reach it: on some screen.
#include <vector>

#include "platform/platform.h"

namespace norvalume::shell {

// window as it stands when at least minWidth × minHeight of it lies on one of the screens (a
// window partly under a panel stands: the panel's own rule, not ours); otherwise moved into the
// nearest screen's work area, each coordinate only as far as needed. All in twips; the size is
// kept. No screens: window as it stands.
platform::TwipRect KeepReachable(platform::TwipRect window,
                                 const std::vector<platform::ScreenArea>& screens, float minWidth,
                                 float minHeight);

}  // namespace norvalume::shell

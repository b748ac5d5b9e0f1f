#include "shell/stacking.h"

namespace norvalume::shell {

std::int32_t SetWindowZOrder(platform::Platform& platform, platform::Form& window, std::int16_t mode) {
  const platform::Handle handle = window.WindowHandle();
  std::intptr_t insertAfter = 0;
  switch (mode) {
    case 0: insertAfter = platform::HWND_NOTOPMOST; break;
    case 1: insertAfter = platform::HWND_TOPMOST; break;
    case 2: insertAfter = platform::HWND_TOP; break;
    default: return 0;
  }
  return platform.SetWindowPos(handle, insertAfter, 0, 0, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_SHOWWINDOW);
}

void SetTopMost(platform::Platform& platform, platform::Form& window, std::int16_t mode) {
  SetWindowZOrder(platform, window, mode);
}

}  // namespace norvalume::shell

#include "shell/stacking.h"

namespace norvalume::shell {

std::int32_t SetWindowZOrder(platform::Platform& platform, platform::Form& window,
                             std::int16_t mode) {
  const platform::Handle handle = window.WindowHandle();
  std::intptr_t insertAfter = 0;
  switch (mode) {
    case 0:
      insertAfter = platform::kHwndNoTopmost;
      break;
    case 1:
      insertAfter = platform::kHwndTopmost;
      break;
    case 2:
      insertAfter = platform::kHwndTop;
      break;
    default:
      return 0;
  }
  return platform.SetWindowPos(
      handle, insertAfter, 0, 0, 0, 0,
      platform::kSwpNoSize | platform::kSwpNoMove | platform::kSwpShowWindow);
}

void SetTopMost(platform::Platform& platform, platform::Form& window, std::int16_t mode) {
  SetWindowZOrder(platform, window, mode);
}

}  // namespace norvalume::shell

// Posts a press on the running gadget's notification icon, as the shell posts it: the icon's
// callback message (WM_MOUSEMOVE) with the icon's id in wParam and the mouse messages in lParam.
// Usage: post_tray_press left|right
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool right = argc == 2 && std::strcmp(argv[1], "right") == 0;
  if (argc != 2 || (!right && std::strcmp(argv[1], "left") != 0)) {
    std::fputs("usage: post_tray_press left|right\n", stderr);
    return 2;
  }
  const HWND window = FindWindowW(L"NorvalumeForm", nullptr);
  if (window == nullptr) {
    std::fputs("post_tray_press: no gadget window\n", stderr);
    return 1;
  }
  const LPARAM down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  const LPARAM up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
  PostMessageW(window, WM_MOUSEMOVE, 1, down);
  PostMessageW(window, WM_MOUSEMOVE, 1, up);
  return 0;
}

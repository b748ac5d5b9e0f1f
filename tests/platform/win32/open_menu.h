#pragma once
// A window's pop-up menu as the system keeps it while it is open: shown, read from inside the
// menu's own loop, and closed without a choice.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace norvalume::testing {

struct MenuLine {
  std::wstring caption;
  bool checked = false, greyed = false, separator = false;
  UINT command = 0;
};

inline std::vector<MenuLine>& MenuSeen() {
  static std::vector<MenuLine> seen;
  return seen;
}

inline void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND popup = FindWindowW(L"#32768", nullptr);
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  if (popup == nullptr || menu == nullptr) return;  // not open yet
  KillTimer(nullptr, timer);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t caption[64] = {};
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_FTYPE;
    item.dwTypeData = caption;
    item.cch = 63;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item))
      MenuSeen().push_back({caption, (item.fState & MFS_CHECKED) != 0,
                            (item.fState & MFS_GRAYED) != 0, (item.fType & MFT_SEPARATOR) != 0,
                            item.wID});
  }
  EndMenu();
}

// Shows menu from window and returns its lines as they were shown.
inline std::vector<MenuLine> ShowAndRead(platform::Window& window, const platform::Menu& menu) {
  MenuSeen().clear();
  SetTimer(nullptr, 0, 50, ReadOpenMenu);  // runs inside the menu's own loop
  window.PopupMenu(menu);
  return MenuSeen();
}

}  // namespace norvalume::testing

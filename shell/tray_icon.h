#pragma once
// The notification-area icon: one record, filled and sent for add, modify and delete.
#include <string>

#include "platform/platform.h"

namespace norvalume::shell {

class TrayIcon {
 public:
  explicit TrayIcon(platform::Platform& platform) : platform_(platform) {}

  // "" adds the icon with the program's name as tip; any other text replaces the tip after the
  // name.
  void SetTrayIcon(const std::string& text, platform::Handle window, platform::Handle icon);
  // Removes the icon, with the record as it was last filled.
  void Remove();


 private:
  platform::Platform& platform_;
  platform::NotifyIconDataA data_;
};

// szTip for a tip: its first 63 characters, a NUL, then spaces to 64 characters, in the narrow code
// page.
void FillTip(const std::string& tip, char (&szTip)[64]);

}  // namespace norvalume::shell

// Shows the status window's menu as the gadget makes it, in the language the gadget would take from
// this desktop (Wine's locale), and prints each item as the system shows it, one per line, in
// UTF-8: the caption with " [checked]" or " [greyed]" after it, or "-" for a separator.
// Usage: menu_in_language
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "core/catalogue.h"
#include "open_menu.h"
#include "platform/win32/win32_platform.h"
#include "shell/layout.h"
#include "system/process.h"
#include "system/win32/win32_text.h"

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF, as the test reads them
  using namespace norvalume;
  UseLanguage(ChooseLanguage("system", system::DesktopLocale()));
  platform::win32::Win32Platform platform;
  platform::WindowDesign design;
  design.width = 2250;
  design.height = 710;
  platform::WindowEvents events;
  const auto window = platform.MakeWindow(design, events);
  window->SetVisible(true);
  // Always on top, and no icon to bring a hidden window back: the minimise item greyed.
  const auto lines = testing::ShowAndRead(*window, shell::StatusMenu(true, false));
  for (const testing::MenuLine& line : lines) {
    if (line.separator) {
      std::puts("-");  // the system greys a separator: not said
      continue;
    }
    std::printf("%s%s%s\n", system::win32::Utf8(line.caption).c_str(),
                line.checked ? " [checked]" : "", line.greyed ? " [greyed]" : "");
  }
  return lines.empty() ? 1 : 0;
}

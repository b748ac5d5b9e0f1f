#pragma once
// What Qt leaves out on X11: asking the taskbar and pager to skip a window.
class QWidget;

namespace norvalume::platform::qt {

// Asks that the window be skipped by taskbars and pagers, mapped or not; nothing off X11.
void SkipTaskbar(QWidget& window);

}  // namespace norvalume::platform::qt

#pragma once
// What Qt leaves out on X11: asking the taskbar and pager to skip a window, and where a window
// really stands.
#include <QPoint>
#include <optional>

class QWidget;

namespace norvalume::platform::qt {

// Asks that the window be skipped by taskbars and pagers, mapped or not; nothing off X11.
void SkipTaskbar(QWidget& window);
// Where the window's top-left corner stands on the screen, as the X server says (Qt's own idea
// can differ when the window manager placed it without telling); nullopt off X11.
std::optional<QPoint> StandsAt(QWidget& window);
// Asks the window manager to move the window there, whatever Qt takes its place to be.
void AskToMove(QWidget& window, QPoint to);

}  // namespace norvalume::platform::qt

// The reference for the gadget's benchmarks: the least a Qt 6 widget program with a tray icon does.
// With --text its window shows one line of text, as a status display must.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window.resize(150, 47);
  QLabel label(QStringLiteral("63.187%"), &window);
  label.setVisible(argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--text"));
  window.show();
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::blue);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.setToolTip(QStringLiteral("minimal"));
  icon.show();
  return QApplication::exec();
}

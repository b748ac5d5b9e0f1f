// The reference for the gadget's benchmarks: the least a Qt 6 widget program does that shows a
// status line in a small window and a tray icon, and updates both every minute.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window.resize(150, 47);
  QLabel label(QStringLiteral("63.187%"), &window);
  window.show();
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::blue);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.setToolTip(QStringLiteral("minimal"));
  icon.show();
  QTimer minute;
  QObject::connect(&minute, &QTimer::timeout, [&] {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    label.setText(now);
    icon.setToolTip(now);
  });
  minute.start(60'000);
  return QApplication::exec();
}

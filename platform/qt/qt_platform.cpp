/*
 * Runs the program's Qt side: it settles the window system before the application object exists,
 * makes windows, tray and message boxes, converts pixels to twips and drives the event loop.
 * Background work runs on detached threads, and its result returns as a function queued to the
 * application's thread, behind a lock shared with the destructor. EndProgram records the end
 * before asking Qt to exit, so Run and RunEventsUntil also notice an end requested while no event
 * loop was running.
 */
#include "platform/qt/qt_platform.h"

#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/qt_window.h"

namespace norvalume::platform::qt {
namespace {

QString Text(const std::string& utf8) {
  // Message texts join their lines with CR LF; Qt breaks lines at LF alone.
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// The twip conversions divide by this, so 96 stands in when there is no screen or it reports
// nothing positive.
double LogicalDpi(bool across) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96.0;
  const double dpi = across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace

QtPlatform::QtPlatform(int& argc, char** argv) : app_(argc, argv) {
  // The status window is a tool window, so closing the last ordinary window means nothing here.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Norvalume"));
  InstallAccessibility();
}

// Taking the lock waits for a thread that is just posting its result and bars later ones. This
// body runs before app_ is destroyed, so no thread posts to an application that is gone.
QtPlatform::~QtPlatform() {
  const std::lock_guard<std::mutex> hold(liveness_->lock);
  liveness_->alive = false;
}

// work runs on the new thread and returns what is to run afterwards on the application's thread.
// The thread captures a share of liveness_ and not this, so it may outlive the platform; its
// result is then dropped.
void QtPlatform::RunInBackground(std::function<std::function<void()>()> work) {
  std::thread([work = std::move(work), liveness = liveness_] {
    std::function<void()> then = work();
    // Held across both the check and the post: let go between them, the destructor could finish
    // and app_ vanish before invokeMethod.
    const std::lock_guard<std::mutex> hold(liveness->lock);
    if (!liveness->alive) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [then = std::move(then)] { then(); }, Qt::QueuedConnection);
  }).detach();
}

std::unique_ptr<Window> QtPlatform::MakeWindow(const WindowDesign& design, WindowEvents& events) {
  return std::make_unique<QtWindow>(*this, design, events);
}

std::unique_ptr<Tray> QtPlatform::MakeTray(Window& owner) {
  // owner must be a QtWindow; for another kind of Window the reference cast throws std::bad_cast.
  return std::make_unique<QtTray>(dynamic_cast<QtWindow&>(owner));
}

void QtPlatform::ShowMessageBox(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok);
  // Plain text, so a message holding < or & is shown as written and not read as markup.
  box.setTextFormat(Qt::PlainText);
  // In the strip's band: a message told while the topmost strip shows is never under it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

void QtPlatform::RunPendingEvents() {
  QCoreApplication::processEvents();
}

void QtPlatform::RunEventsUntil(int milliseconds, const std::function<bool()>& done) {
  // The timer's own event ends the last wait at the deadline.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(milliseconds);
  // done is asked before each wait, so a condition that already holds returns at once.
  while (!ended_ && !done() && deadline.isActive())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtPlatform::EndProgram(int exitStatus) {
  ended_ = true;
  exitStatus_ = exitStatus;
  session_.Ending();
  QCoreApplication::exit(exitStatus);
}

int QtPlatform::Run() {
  // Qt's exit does nothing while no loop runs, so an earlier EndProgram is honoured here by
  // returning its status without starting one.
  return ended_ ? exitStatus_ : QApplication::exec();
}

float QtPlatform::TwipsPerPixelX() {
  // A twip is 1/1440 inch: at 96 dpi a pixel is 15 twips, at 120 dpi 12.
  return static_cast<float>(1440.0 / LogicalDpi(true));
}

float QtPlatform::TwipsPerPixelY() {
  return static_cast<float>(1440.0 / LogicalDpi(false));
}

float QtPlatform::ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : static_cast<float>(screen->geometry().width()) * TwipsPerPixelX();
}

float QtPlatform::ScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : static_cast<float>(screen->geometry().height()) * TwipsPerPixelY();
}

std::vector<ScreenArea> QtPlatform::Screens() {
  std::vector<ScreenArea> areas;
  // The primary screen's factors serve all screens, which keeps their positions on one common
  // scale.
  const float tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  const auto twips = [&](const QRect& r) {
    return TwipRect{static_cast<float>(r.x()) * tx, static_cast<float>(r.y()) * ty,
                    static_cast<float>(r.width()) * tx, static_cast<float>(r.height()) * ty};
  };
  for (const QScreen* screen : QGuiApplication::screens())
    areas.push_back({twips(screen->geometry()), twips(screen->availableGeometry())});
  return areas;
}

bool QtPlatform::ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart) {
  return session_.ClaimSingleInstance(key, std::move(onAnotherStart));
}

Version QtPlatform::ProgramVersion() {
  return {NORVALUME_VERSION_MAJOR, NORVALUME_VERSION_MINOR, NORVALUME_VERSION_REVISION};
}

}  // namespace norvalume::platform::qt

namespace norvalume::platform {

std::unique_ptr<Platform> MakePlatform(int& argc, char** argv) {
  // Must come before QtPlatform is made: QApplication reads QT_QPA_PLATFORM while it is
  // constructed.
  switch (qt::ChooseWindowSystem(qt::CurrentDisplaySetting(argc, argv), qt::XServerAnswers)) {
    case qt::WindowSystem::kX11:
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      break;
    case qt::WindowSystem::kNone:
      // Qt would abort with a core dump; a plain message says the same.
      throw std::runtime_error("no display: neither a Wayland compositor nor an X server answers");
    case qt::WindowSystem::kAsQtChooses:
      break;
  }
  return std::make_unique<qt::QtPlatform>(argc, argv);
}

}  // namespace norvalume::platform

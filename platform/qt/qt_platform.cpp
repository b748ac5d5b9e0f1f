#include "platform/qt/qt_platform.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/qt/qt_form.h"
#include "platform/qt/qt_surface.h"

namespace norvalume::platform::qt {
namespace {

QString Text(const std::string& utf8) {
  // Message texts join their lines with CR LF; Qt breaks lines at LF alone.
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

double LogicalDpiX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX()
                                                                : 96.0;
}

double LogicalDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY()
                                                                : 96.0;
}

}  // namespace

QtPlatform::QtPlatform(int& argc, char** argv) : app_(argc, argv), tray_(*this) {
  // The status window is a tool window, so closing the last ordinary window means nothing here.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Norvalume"));
}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Form> QtPlatform::CreateForm(const FormDesign& design, FormEvents& events) {
  return std::make_unique<QtForm>(*this, design, events);
}

void QtPlatform::ShowMessageBox(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtPlatform::DoEvents() {
  QCoreApplication::processEvents();
}

void QtPlatform::End() {
  ended_ = true;
  QCoreApplication::exit(0);
}

int QtPlatform::Run() {
  return ended_ ? 0 : QApplication::exec();
}

float QtPlatform::TwipsPerPixelX() {
  return static_cast<float>(1440.0 / LogicalDpiX());
}
float QtPlatform::TwipsPerPixelY() {
  return static_cast<float>(1440.0 / LogicalDpiY());
}

float QtPlatform::ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : static_cast<float>(screen->geometry().width()) * TwipsPerPixelX();
}

float QtPlatform::ScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : static_cast<float>(screen->geometry().height()) * TwipsPerPixelY();
}

Version QtPlatform::ProgramVersion() {
  return {NORVALUME_VERSION_MAJOR, NORVALUME_VERSION_MINOR, NORVALUME_VERSION_REVISION};
}

std::int32_t QtPlatform::SetWindowPos(Handle window, std::intptr_t insertAfter, int x, int y,
                                      int cx, int cy, std::uint32_t flags) {
  QtForm* form = WindowOf(window);
  if (form == nullptr) return 0;
  QWidget* widget = form->Widget();
  // Shown before the band changes: the band of a mapped window changes in place.
  if ((flags & kSwpShowWindow) != 0) widget->show();
  if ((flags & kSwpNoMove) == 0) widget->move(x, y);
  if ((flags & kSwpNoSize) == 0) widget->resize(cx, cy);
  if (insertAfter == kHwndTopmost) form->SetTopmost(true);
  if (insertAfter == kHwndNoTopmost) form->SetTopmost(false);
  if (insertAfter == kHwndTopmost || insertAfter == kHwndNoTopmost || insertAfter == kHwndTop)
    widget->raise();
  return 1;
}

std::int32_t QtPlatform::SetForegroundWindow(Handle window) {
  QtForm* form = WindowOf(window);
  if (form == nullptr) return 0;
  form->Widget()->raise();
  form->Widget()->activateWindow();
  return 1;
}

std::int32_t QtPlatform::ReleaseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  return 1;
}

std::intptr_t QtPlatform::SendMessageA(Handle window, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  QtForm* form = WindowOf(window);
  if (form == nullptr) return 0;
  if (message == kWmNcLButtonDown && wParam == kHtCaption) {
    form->StartMove();
  } else {
    form->WindowMessage(message, lParam);
  }
  return 0;
}

std::int32_t QtPlatform::Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) {
  return tray_.Notify(message, data);
}

std::int32_t QtPlatform::BitBlt(Handle destination, int x, int y, int width, int height,
                                Handle source, int sourceX, int sourceY, std::uint32_t rop) {
  return StretchBlt(destination, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

std::int32_t QtPlatform::StretchBlt(Handle destination, int x, int y, int width, int height,
                                    Handle source, int sourceX, int sourceY, int sourceWidth,
                                    int sourceHeight, std::uint32_t rop) {
  QImage* to = SurfaceOf(destination);
  const QImage* from = SurfaceOf(source);
  if (to == nullptr || from == nullptr || to->isNull() || rop != kSrcCopy) return 0;
  Blit(*to, QRectF(x, y, width, height), *from,
       QRectF(sourceX, sourceY, sourceWidth, sourceHeight));
  for (const auto& [handle, form] : windows_) {
    if (&form->Surface() == to) form->Widget()->update();
  }
  return 1;
}

Handle QtPlatform::Next() {
  return next_ += 4;
}

Handle QtPlatform::AddWindow(QtForm* form) {
  const Handle h = Next();
  windows_[h] = form;
  return h;
}

Handle QtPlatform::AddSurface(QImage* surface) {
  const Handle h = Next();
  surfaces_[h] = surface;
  return h;
}

Handle QtPlatform::AddIcon(const QIcon& icon) {
  const Handle h = Next();
  icons_[h] = icon;
  return h;
}

void QtPlatform::Remove(Handle handle) {
  windows_.erase(handle);
  surfaces_.erase(handle);
  icons_.erase(handle);
}

QtForm* QtPlatform::WindowOf(Handle handle) const {
  const auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second;
}

QImage* QtPlatform::SurfaceOf(Handle handle) const {
  const auto it = surfaces_.find(handle);
  return it == surfaces_.end() ? nullptr : it->second;
}

QIcon QtPlatform::IconOf(Handle handle) const {
  const auto it = icons_.find(handle);
  return it == icons_.end() ? QIcon() : it->second;
}

}  // namespace norvalume::platform::qt

namespace norvalume::platform {

std::unique_ptr<Platform> MakePlatform(int& argc, char** argv) {
  return std::make_unique<qt::QtPlatform>(argc, argv);
}

}  // namespace norvalume::platform

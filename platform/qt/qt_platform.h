#pragma once
// The Linux edition's platform on Qt 6 Widgets. Supports X11 and Wayland: stacking through the
// stays-on-top hint, dragging through the window manager's own move (startSystemMove), the
// notification icon through QSystemTrayIcon. Cannot: place windows after another given window.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_tray.h"

namespace norvalume::platform::qt {

class QtForm;

class QtPlatform final : public Platform {
 public:
  QtPlatform(int& argc, char** argv);
  ~QtPlatform() override;

  std::unique_ptr<Form> CreateForm(const FormDesign& design, FormEvents& events) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void DoEvents() override;
  void End() override;
  int Run() override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  Version ProgramVersion() override;

  std::int32_t SetWindowPos(Handle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                            std::uint32_t flags) override;
  std::int32_t SetForegroundWindow(Handle window) override;
  std::int32_t ReleaseCapture() override;
  std::intptr_t SendMessageA(Handle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;
  std::int32_t Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) override;
  std::int32_t BitBlt(Handle destination, int x, int y, int width, int height, Handle source,
                      int sourceX, int sourceY, std::uint32_t rop) override;
  std::int32_t StretchBlt(Handle destination, int x, int y, int width, int height, Handle source,
                          int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                          std::uint32_t rop) override;

  // Handles: windows, drawing surfaces and icons get numbers, as Win32 gives them.
  Handle AddWindow(QtForm* form);
  Handle AddSurface(QImage* surface);
  Handle AddIcon(const QIcon& icon);
  void Remove(Handle handle);
  QtForm* WindowOf(Handle handle) const;
  QImage* SurfaceOf(Handle handle) const;
  QIcon IconOf(Handle handle) const;

  bool Ended() const { return ended_; }
  TrayIcons& Tray() { return tray_; }

 private:
  Handle Next();

  QApplication app_;
  std::map<Handle, QtForm*> windows_;
  std::map<Handle, QImage*> surfaces_;
  std::map<Handle, QIcon> icons_;
  Handle next_ = 0x10000;
  bool ended_ = false;
  TrayIcons tray_;
};

}  // namespace norvalume::platform::qt

#pragma once
// A window on Qt Widgets: a frameless top-level tool window (no taskbar entry) with an off-screen
// drawing surface, child controls, a pop-up menu and a timer. Stacking uses the stays-on-top hint;
// dragging uses the window manager's own move (startSystemMove), with a follow-the-pointer
// fallback. Cannot: place a window after another given window (the top of a band is a raise).
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_surface.h"

class QEventLoop;
class QMenu;
class QAction;

namespace norvalume::platform::qt {

class QtPlatform;
class QtTray;
class TopLevel;

class QtWindow final : public Window {
 public:
  QtWindow(QtPlatform& platform, const WindowDesign& design, WindowEvents& events);
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  float Left() override;
  float Top() override;
  float Width() override;
  float Height() override;
  void Move(float left, float top, float width, float height) override;
  bool PositionKnown() override;
  bool Visible() override;
  void SetVisible(bool visible) override;
  void SetStacking(Stacking stacking) override;
  void BringToFront() override;
  void BeginDrag() override;
  bool SetTextColour(Colour colour) override;
  void SetFontSize(float points) override;
  void ClearSurface() override;
  void SetTextPosition(float x, float y) override;
  void Print(const std::string& text) override;
  void Describe(const std::string& name, const std::string& description) override;
  void RepaintNow() override;
  void PaintPicture(int pictureBox, TwipRect destination, TwipRect source) override;
  void CopyPicture(int pictureBox, int width, int height, int stretchedWidth,
                   int stretchedHeight) override;
  void SetCaption(int control, const std::string& text) override;
  bool SetControlTextColour(int control, Colour colour) override;
  void SetControlFontSize(int control, float points) override;
  void SetBarValue(int control, float value) override;
  float ControlWidth(int control) override;
  float ControlHeight(int control) override;
  bool LoadPicture(int pictureBox, const std::string& path) override;
  void PopupMenu(const Menu& menu) override;
  void ShowModal() override;
  void Close() override;

  WindowEvents& Events() { return events_; }
  bool Loaded() const { return loaded_; }
  const QIcon& Icon() const { return icon_; }
  void AttachTray(QtTray* tray) { tray_ = tray; }
  void PaintSurface(QWidget& widget);

  // For tests: the top-level widget, a control's widget, the drawing surface, the tray icon.
  QWidget* Widget();
  QWidget* ControlWidget(int id) const;
  const QImage& Surface() const { return surface_; }
  QtTray* Tray() const { return tray_; }

 private:
  QWidget* MakeControl(const ControlDesign& c, QWidget* parent);
  // Shows the window where it was placed, whatever the window manager does as it maps it.
  void ShowKeepingPlace();
  double ToPixelsX(float twips) const;
  double ToPixelsY(float twips) const;
  float ToTwipsX(double pixels) const;
  float ToTwipsY(double pixels) const;
  void EnsureSurface(QSize size);

  QtPlatform& platform_;
  WindowDesign design_;
  WindowEvents& events_;
  std::unique_ptr<TopLevel> window_;
  std::map<int, QWidget*> controls_;  // owned by the window
  std::map<int, Picture> pictures_;
  std::unique_ptr<QMenu> menu_;
  QImage surface_;
  QColor backColour_;
  QColor foreColour_;
  QFont font_;
  QIcon icon_;
  QPointF current_;  // text position, logical pixels
  QTimer timer_;
  QEventLoop* modalLoop_ = nullptr;
  QtTray* tray_ = nullptr;
  bool loaded_ = true;
  bool centredOnce_ = false;
};

}  // namespace norvalume::platform::qt

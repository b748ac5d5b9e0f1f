#pragma once
// A form on Qt Widgets: a frameless top-level window with no taskbar entry, an off-screen
// drawing surface, child controls and a pop-up menu.
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/platform.h"

class QEventLoop;
class QMenu;
class QAction;

namespace norvalume::platform::qt {

class QtPlatform;
class FormWindow;

class QtForm final : public Form {
 public:
  QtForm(QtPlatform& platform, const FormDesign& design, FormEvents& events);
  ~QtForm() override;
  QtForm(const QtForm&) = delete;
  QtForm& operator=(const QtForm&) = delete;

  Handle WindowHandle() override { return hwnd_; }
  Handle IconHandle() override { return hicon_; }
  Handle SurfaceDC() override { return surfaceDC_; }
  Handle PictureDC(int control) override;
  float Left() override;
  float Top() override;
  float Width() override;
  float Height() override;
  void Move(float left, float top, float width, float height) override;
  bool Visible() override;
  void SetVisible(bool visible) override;
  bool SetForeColour(Colour colour) override;
  void SetFontSize(float points) override;
  void Cls() override;
  void SetCurrentXY(float x, float y) override;
  void Print(const std::string& text) override;
  void Refresh() override;
  void PaintPicture(int pictureBox, TwipRect destination, TwipRect source) override;
  void SetCaption(int control, const std::string& text) override;
  bool SetControlForeColour(int control, Colour colour) override;
  void SetControlFontSize(int control, float points) override;
  void SetValue(int control, float value) override;
  float ControlWidth(int control) override;
  float ControlHeight(int control) override;
  bool LoadPicture(int pictureBox, const std::string& path) override;
  void HideMenuBar() override { menuBarShown_ = false; }
  bool Checked(int item) override;
  void SetChecked(int item, bool checked) override;
  void PopupMenu() override;
  void ShowModal() override;
  void Unload() override;

  // The window's messages that the run time turns into events: 512 becomes MouseMove.
  void WindowMessage(std::uint32_t message, std::intptr_t lParam);
  // Makes the window join or leave the topmost band, keeping its place.
  void SetTopmost(bool topmost);
  // Lets the window follow the pointer until the left button is released.
  void StartMove();

  QWidget* Widget();
  const QImage& Surface() const { return surface_; }
  QWidget* ControlWidget(int id) const { return Control(id); }
  FormEvents& Events() { return events_; }
  QtPlatform& Platform() { return platform_; }
  bool Loaded() const { return loaded_; }
  void PaintSurface(QWidget& widget);

 private:
  struct Picture {
    QImage image;
    Handle dc = 0;
  };
  QWidget* Control(int id) const;
  float PixelsToTwipsX(double px) const;
  float PixelsToTwipsY(double py) const;
  double TwipsToPixelsX(float twips) const;
  double TwipsToPixelsY(float twips) const;
  void EnsureSurface(QSize size);
  void RebuildMenu();

  QtPlatform& platform_;
  FormDesign design_;
  FormEvents& events_;
  std::unique_ptr<FormWindow> window_;
  std::map<int, QWidget*> controls_;  // owned by the window
  std::map<int, Picture> pictures_;
  std::map<int, bool> checked_;
  std::unique_ptr<QMenu> menu_;
  std::map<QAction*, int> actions_;
  QImage surface_;
  QColor backColour_;
  QColor foreColour_;
  QFont font_;
  QPointF current_;  // text position, logical pixels
  QTimer timer_;
  QEventLoop* modalLoop_ = nullptr;
  Handle hwnd_ = 0, hicon_ = 0, surfaceDC_ = 0;
  bool loaded_ = true;
  bool menuBarShown_ = true;
  bool centredOnce_ = false;
};

}  // namespace norvalume::platform::qt

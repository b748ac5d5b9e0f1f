#pragma once
// A window on Win32: a WS_POPUP tool window (no taskbar button) drawn from a memory-DC surface,
// with windowless labels and frame, the common-controls progress bar, a pop-up menu and a timer.
// Stacking is SetWindowPos with HWND_TOPMOST / HWND_NOTOPMOST / HWND_TOP and
// SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW; dragging is ReleaseCapture, then WM_NCLBUTTONDOWN with
// HTCAPTION sent to the window. Each window lays out, draws text and scales its skin at its
// monitor's dpi, and again on WM_DPICHANGED.
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "platform/forms/form_rules.h"
#include "platform/platform.h"
#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_gdi.h"

namespace norvalume::platform::win32 {

class Win32Platform;
using forms::PictureOrigin;
class Win32Tray;

inline constexpr int kBarRange = 10000;  // the bar's steps: a fraction of a percent shows

// The SetWindowPos arguments for a stacking band.
struct StackingCall {
  HWND insertAfter;
  UINT flags;
};
StackingCall ForStacking(Stacking stacking);

class Win32Window final : public Window {
 public:
  Win32Window(Win32Platform& platform, const WindowDesign& design, WindowEvents& events);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  float Left() override;
  float Top() override;
  float Width() override;
  float Height() override;
  void Move(float left, float top, float width, float height) override;
  bool PositionKnown() override { return true; }
  bool Visible() override { return IsWindowVisible(hwnd_) != FALSE; }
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

  HWND Handle() const { return hwnd_; }
  HICON Icon() const { return icon_.Get(); }
  void AttachTray(Win32Tray* tray) { tray_ = tray; }
  // The drawing surface's DC, or nullptr; for tests.
  HDC SurfaceDC() const { return surface_ ? surface_->DC() : nullptr; }

  // The window's handle, known from its first message on (before CreateWindowExW returns).
  void Attach(HWND hwnd) { hwnd_ = hwnd; }
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT BarMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Control {
    ControlDesign design;
    RECT rect{};  // client pixels
    std::wstring caption;
    COLORREF colour = 0;
    float points = 0;
    HWND window = nullptr;                        // the progress bar
    std::shared_ptr<AccessibleTexts> accessible;  // what screen readers read of the bar
    std::unique_ptr<Canvas> picture;              // picture boxes
    bool smooth = false;                          // how the picture scales
  };
  // Sizes inside the window: at its monitor's dpi.
  int ToPixels(float twips) const;
  float ToTwips(double pixels) const;
  void MakeControl(const ControlDesign& design);
  // Places the controls at the window's dpi.
  void LayOutControls();
  // What screen readers read of the labels: their captions and places.
  void TellLabels();
  // The window moved to a monitor of another dpi; suggested is where Windows would have it.
  void Rescale(UINT dpi, const RECT& suggested);
  void EnsureSurface(int width, int height);
  void Paint();
  void DrawLabel(HDC dc, const Control& control) const;
  void MousePressed(MouseButton button, LPARAM lParam);
  void MouseReleased(LPARAM lParam);
  // Whether a WM_MOUSEMOVE is the pointer's own, not the icon's callback.
  bool IsPointerMove(LPARAM lParam) const;
  static bool SetPicture(Control& control, Bitmap bitmap, PictureOrigin origin);
  Control* Find(int id);
  // Shows the window with a ShowWindow command, centred the first time if its design says so.
  void Show(int command);
  // Makes the window the foreground window with the keyboard focus.
  void TakeFocus();
  int ControlAt(POINT p) const;

  Win32Platform& platform_;
  WindowDesign design_;
  WindowEvents& events_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;  // of the window's monitor
  TwipRect size_;                       // the size asked for, kept across dpi changes
  IconHandle icon_;
  std::unique_ptr<Canvas> surface_;
  COLORREF back_ = 0;
  COLORREF fore_ = 0;
  float points_ = 0;
  POINT current_{};
  std::map<int, Control> controls_;
  std::shared_ptr<AccessibleTexts> accessible_ = std::make_shared<AccessibleTexts>();
  Win32Tray* tray_ = nullptr;
  int pressed_ = 0;  // the control a button went down on
  bool loaded_ = true;
  bool centredOnce_ = false;
};

// A font of the design's face at points, for a dpi.
FontHandle MakeFont(const Font& font, float points, UINT dpi);
// The font at the largest size, down to 5 points, at which text fits width pixels in dc.
FontHandle FittedFont(HDC dc, const Font& font, float points, UINT dpi, const std::wstring& text,
                      int width);
// The 0x00BBGGRR colour as a COLORREF; false for values that are no colour.
bool ToColorRef(Colour colour, COLORREF& out);
// A bitmap from the bytes of a .bmp file of an acceptable skin size; empty for anything else. For
// the program's own pictures; picture files load through win32_pictures.
Bitmap BitmapFromBytes(const std::string& bytes);

}  // namespace norvalume::platform::win32

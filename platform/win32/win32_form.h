/*
 * Declares a Form kept on one raw window handle, with its drawing state in pixels and COLORREFs
 * and private helpers that convert to and from twips. The off-screen surface has its own DC and
 * bitmap, which callers can reach as an opaque Handle. Controls and tick states sit in two
 * separate maps keyed by number. hwnd_ is null until it is given through Attach, so whatever needs
 * the window has to come after that.
 */
#pragma once
// A form on Win32: a WS_POPUP tool window (no taskbar button) with an off-screen surface.
#include <windows.h>

#include <map>
#include <string>

#include "platform/platform.h"

namespace norvalume::platform::win32 {

class Win32Platform;

class Win32Form final : public Form {
 public:
  Win32Form(Win32Platform& platform, const FormDesign& design, FormEvents& events);
  ~Win32Form() override;
  // Not copyable: a copy would hold the same raw window, icon and surface handles as the original.
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  Handle WindowHandle() override { return reinterpret_cast<Handle>(hwnd_); }
  Handle IconHandle() override { return reinterpret_cast<Handle>(icon_); }
  Handle SurfaceDC() override { return reinterpret_cast<Handle>(surfaceDC_); }
  Handle PictureDC(int control) override;
  float Left() override;
  float Top() override;
  float Width() override;
  float Height() override;
  void Move(float left, float top, float width, float height) override;
  // Tells whether the window is shown, not whether it can be seen: a window covered by others
  // still counts as visible.
  bool Visible() override { return IsWindowVisible(hwnd_) != FALSE; }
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
  void HideMenuBar() override {}
  // operator[] adds a false entry for an item not yet in the map, so an unknown item reads as
  // unchecked, and the query can change checked_.
  bool Checked(int item) override { return checked_[item]; }
  void SetChecked(int item, bool checked) override { checked_[item] = checked; }
  void PopupMenu() override;
  void ShowModal() override;
  void Unload() override;

  // The window's handle, known from its first message on (before CreateWindowExW returns).
  void Attach(HWND hwnd) { hwnd_ = hwnd; }
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT BarMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // The handles in here are plain values with no destructor of their own, so copying a Control
  // copies the handles and not what they refer to.
  struct Control {
    ControlDesign design;
    RECT rect{};  // client pixels
    std::wstring caption;
    COLORREF colour = 0;
    float points = 0;
    HWND window = nullptr;  // the progress bar
    HDC dc = nullptr;       // picture boxes: the picture's memory DC
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    SIZE pictureSize{};
  };
  int TwipsToPixelsX(float twips) const;
  int TwipsToPixelsY(float twips) const;
  float PixelsToTwipsX(double px) const;
  float PixelsToTwipsY(double py) const;
  void EnsureSurface(int width, int height);
  void Paint();
  void DrawLabel(HDC dc, const Control& control);
  void MouseDown(std::int16_t button, WPARAM wParam, LPARAM lParam);
  void MouseUp(LPARAM lParam);
  bool SetPicture(Control& control, HBITMAP bitmap);
  Control* Find(int id);
  int ControlAt(POINT p) const;

  // Held by reference, as events_ is, so both must outlive the form; design_ is the form's own
  // copy.
  Win32Platform& platform_;
  FormDesign design_;
  FormEvents& events_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  HDC surfaceDC_ = nullptr;
  HBITMAP surfaceBitmap_ = nullptr;
  HGDIOBJ oldSurfaceBitmap_ = nullptr;
  SIZE surfaceSize_{};
  COLORREF back_ = 0;
  COLORREF fore_ = 0;
  float points_ = 0;
  POINT current_{};
  std::map<int, Control> controls_;
  std::map<int, bool> checked_;
  int pressed_ = 0;  // the control a button went down on
  bool loaded_ = true;
  bool modal_ = false;
  bool centredOnce_ = false;
};

}  // namespace norvalume::platform::win32

#pragma once
// The window-system interface the shell is written against: a small forms run time (forms with
// labels, a progress bar, picture boxes, a frame, a pop-up menu and a timer; message boxes; the
// event pump) and the Win32 calls the shell makes, taking the values Win32 takes. Geometry of
// forms and controls is in twips; device contexts and the blits are in pixels. Texts are UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvalume::platform {

using Handle = std::uintptr_t;  // a window, device context or icon, as the Win32 calls take it
using Colour = std::int32_t;    // 0x00BBGGRR

inline constexpr std::intptr_t kHwndTop = 0;
inline constexpr std::intptr_t kHwndTopmost = -1;
inline constexpr std::intptr_t kHwndNoTopmost = -2;
inline constexpr std::uint32_t kSwpNoSize = 0x1;
inline constexpr std::uint32_t kSwpNoMove = 0x2;
inline constexpr std::uint32_t kSwpShowWindow = 0x40;
inline constexpr std::uint32_t kWmMouseMove = 0x200;
inline constexpr std::uint32_t kWmLButtonDown = 0x201;
inline constexpr std::uint32_t kWmRButtonDown = 0x204;
inline constexpr std::uint32_t kWmNcLButtonDown = 0xA1;
inline constexpr std::uintptr_t kHtCaption = 2;
inline constexpr std::uint32_t kNimAdd = 0;
inline constexpr std::uint32_t kNimModify = 1;
inline constexpr std::uint32_t kNimDelete = 2;
inline constexpr std::uint32_t kNifMessage = 1;
inline constexpr std::uint32_t kNifIcon = 2;
inline constexpr std::uint32_t kNifTip = 4;
inline constexpr std::uint32_t kSrcCopy = 0xCC0020;

// The shell's notification-icon record in its first, 88-byte form: six 32-bit numbers and a tip
// of 64 narrow-code-page bytes. Window and icon handles are 32-bit significant on every Windows.
struct NotifyIconDataA {
  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  char szTip[64] = {};
};
static_assert(sizeof(NotifyIconDataA) == 88);

struct TwipRect {
  float left = 0, top = 0, width = 0, height = 0;
};

struct Font {
  std::string face;  // "" for the platform's default typeface
  float points = 0;  // 0 for the default size
  bool bold = false;
  bool italic = false;
  int charset = 0;  // 128: Shift-JIS
};

enum class ControlKind { kLabel, kProgressBar, kPictureBox, kFrame };

struct ControlDesign {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  TwipRect rect;             // from the form's client area, or from the frame for a frame's labels
  std::string caption;       // labels
  bool alignRight = false;   // labels
  bool transparent = false;  // labels: no background of their own
  bool inFrame = false;      // placed inside the form's frame
  Font font;
  std::string picture;  // picture boxes: the picture, as the bytes of an image file
};

struct MenuItem {
  int id = 0;
  std::string caption;  // "&" marks the access key; "-" is a separator line
  bool checked = false;
};

struct FormDesign {
  float width = 0, height = 0;  // client area, twips (borderless: also the outer size)
  bool centred = false;         // placed at the centre of the screen when first shown
  bool persistentSurface =
      false;                 // drawing goes to an off-screen image the window is repainted from
  bool tracksMouse = false;  // pointer moves over the form raise MouseMove
  Colour backColour = -1;    // -1: the platform's default
  Colour foreColour = -1;
  std::vector<ControlDesign> controls;
  std::vector<MenuItem> menu;  // the pop-up menu's items
  int timerMilliseconds = 0;   // 0: no timer
  std::string icon;            // the form's icon, as the bytes of an .ico file
};

// What a form reports. Backends call these and nothing else of the shell; none may throw.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  // The form is unloading, whatever caused it (the program, or the window manager closing it).
  virtual void Unload() = 0;
  // The form's timer fired.
  virtual void Timer() = 0;
  // A mouse button went down on the form (control 0) or a control; button 1 left, 2 right, 4
  // middle; twips.
  virtual void MouseDown(int control, std::int16_t button, std::int16_t shift, float x,
                         float y) = 0;
  // The pointer moved over the form, or message 512 arrived for it; x and y in twips.
  virtual void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) = 0;
  // A control was clicked (pressed and released on it).
  virtual void Click(int control) = 0;
  // A key went down while the form had the focus.
  virtual void KeyDown(std::int16_t keyCode, std::int16_t shift) = 0;
  // An item of the form's pop-up menu was chosen.
  virtual void MenuClick(int item) = 0;
};

class Form {
 public:
  virtual ~Form() = default;
  // The window's handle (hWnd), valid while the form is loaded.
  virtual Handle WindowHandle() = 0;
  // The program icon's handle, 32 × 32, for the notification icon.
  virtual Handle IconHandle() = 0;
  // Device context of the form's drawing surface, in pixels.
  virtual Handle SurfaceDC() = 0;
  // Device context of a picture box's surface, which holds its picture, in pixels.
  virtual Handle PictureDC(int control) = 0;
  // The window's outer left, top, width and height, in twips.
  virtual float Left() = 0;
  virtual float Top() = 0;
  virtual float Width() = 0;
  virtual float Height() = 0;
  // Moves and sizes the window, in twips.
  virtual void Move(float left, float top, float width, float height) = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Text colour of printed text; false when colour is no acceptable colour.
  virtual bool SetForeColour(Colour colour) = 0;
  // Size of printed text, in points.
  virtual void SetFontSize(float points) = 0;
  // Fills the drawing surface with the back colour; the text position goes back to 0, 0.
  virtual void Cls() = 0;
  // Where the next printed text begins (top-left of its first letter cell), in twips.
  virtual void SetCurrentXY(float x, float y) = 0;
  // Draws text at the text position in the form's font and text colour, with no background.
  virtual void Print(const std::string& text) = 0;
  // Repaints the window from its drawing surface at once.
  virtual void Refresh() = 0;
  // Draws part of a picture box's picture scaled into a rectangle of the surface; both in twips.
  virtual void PaintPicture(int pictureBox, TwipRect destination, TwipRect source) = 0;
  // A label's caption.
  virtual void SetCaption(int control, const std::string& text) = 0;
  // A label's text colour; false when colour is no acceptable colour.
  virtual bool SetControlForeColour(int control, Colour colour) = 0;
  // A label's font size, in points.
  virtual void SetControlFontSize(int control, float points) = 0;
  // A progress bar's value; it fills that share of its 0 … 100 range, fractions included.
  virtual void SetValue(int control, float value) = 0;
  // A control's outer width and height, in twips.
  virtual float ControlWidth(int control) = 0;
  virtual float ControlHeight(int control) = 0;
  // Replaces a picture box's picture by the image in a file (it sizes itself to it); false on
  // failure.
  virtual bool LoadPicture(int pictureBox, const std::string& path) = 0;
  // Takes the menu root off the menu bar; the pop-up menu stays.
  virtual void HideMenuBar() = 0;
  virtual bool Checked(int item) = 0;
  virtual void SetChecked(int item, bool checked) = 0;
  // Shows the pop-up menu at the pointer; returns when it is closed, after any MenuClick.
  virtual void PopupMenu() = 0;
  // Shows the form modally; returns once it has been unloaded.
  virtual void ShowModal() = 0;
  // Raises Unload, then closes and destroys the window.
  virtual void Unload() = 0;
};

struct Version {
  std::int16_t major = 0, minor = 0, revision = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Creates a form, hidden, at the design's size; its timer runs from now on.
  virtual std::unique_ptr<Form> CreateForm(const FormDesign& design, FormEvents& events) = 0;
  // A modal message box with one OK button and no icon; returns when it is closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& title) = 0;
  // Runs the events already queued, then returns.
  virtual void DoEvents() = 0;
  // Ends the program at once: no further events, Run returns.
  virtual void End() = 0;
  // Dispatches events until End; the exit status.
  virtual int Run() = 0;
  // Twips per pixel across and down, from the screen's logical resolution (15 at 96 dpi).
  virtual float TwipsPerPixelX() = 0;
  virtual float TwipsPerPixelY() = 0;
  // The screen's width and height, in twips.
  virtual float ScreenWidth() = 0;
  virtual float ScreenHeight() = 0;
  // The program's version numbers.
  virtual Version ProgramVersion() = 0;

  // Win32 calls, with the values Win32 takes. Positions and sizes are pixels; results as Win32's.
  virtual std::int32_t SetWindowPos(Handle window, std::intptr_t insertAfter, int x, int y, int cx,
                                    int cy, std::uint32_t flags) = 0;
  virtual std::int32_t SetForegroundWindow(Handle window) = 0;
  virtual std::int32_t ReleaseCapture() = 0;
  virtual std::intptr_t SendMessageA(Handle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam) = 0;
  virtual std::int32_t Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) = 0;
  virtual std::int32_t BitBlt(Handle destination, int x, int y, int width, int height,
                              Handle source, int sourceX, int sourceY, std::uint32_t rop) = 0;
  virtual std::int32_t StretchBlt(Handle destination, int x, int y, int width, int height,
                                  Handle source, int sourceX, int sourceY, int sourceWidth,
                                  int sourceHeight, std::uint32_t rop) = 0;
};

// The edition's platform; argc and argv as main got them.
std::unique_ptr<Platform> MakePlatform(int& argc, char** argv);

}  // namespace norvalume::platform

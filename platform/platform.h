#pragma once
// The window-system interface the shell is written against, in the shell's terms: windows with
// labels, a progress bar, picture boxes and a frame, a pop-up menu and a timer; the notification-
// area icon; message boxes and the event loop. Geometry of windows and controls is in twips (1/1440
// inch, 15 to a pixel at 96 dpi); blit sizes are in pixels. Texts are UTF-8.
#ifdef NORVALUME_BELOW_THE_WINDOW
#error "the window contract is the shell's: the layers below it use system/ only"
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvalume::platform {

using Colour = std::int32_t;  // 0x00BBGGRR; 0 … 0xFFFFFF are colours

struct TwipRect {
  float left = 0, top = 0, width = 0, height = 0;
};

struct ScreenArea {
  TwipRect whole;  // all the screen shows
  TwipRect work;   // less its panels and taskbars
};

struct Font {
  std::string face;  // "" for the platform's default typeface
  float points = 0;  // 0 for the default size
  bool bold = false;
  bool italic = false;
  bool japanese = false;  // the face's Japanese character set
};

enum class ControlKind { kLabel, kProgressBar, kPictureBox, kFrame };

struct ControlDesign {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  TwipRect rect;            // from the window's client area, or from the frame for a frame's labels
  std::string caption;      // labels
  bool alignRight = false;  // labels
  bool transparent = false;  // labels: no background of their own
  bool inFrame = false;      // placed inside the window's frame
  Font font;
  std::string picture;  // picture boxes: the picture, as the bytes of an image file
};

// One line of a pop-up menu, as the shell wants it shown now.
struct MenuItem {
  int command = 0;      // what OnMenuChoice reports when the item is chosen; never 0
  std::string caption;  // "&" before the access key's letter ("&&" for an "&")
  bool checked = false;
  bool enabled = true;     // false: greyed, and cannot be chosen
  bool separator = false;  // a line between groups: no caption, never chosen
};
using Menu = std::vector<MenuItem>;

struct WindowDesign {
  float width = 0, height = 0;     // client area, twips (borderless: also the outer size)
  bool centred = false;            // placed at the centre of the screen when first shown
  bool persistentSurface = false;  // drawing goes to an off-screen image the window shows
  Colour backColour = -1;          // -1: the platform's default
  Colour foreColour = -1;
  std::vector<ControlDesign> controls;
  int timerMilliseconds = 0;  // 0: no timer
  std::string icon;           // the program icon, as the bytes of an .ico file
};

enum class MouseButton { kLeft, kRight, kMiddle };

enum class Stacking {
  kOrdinary,   // among ordinary windows
  kTopmost,    // above every ordinary window
  kTopOfBand,  // at the top of the band it is in
};

// What a window reports. Backends call these and nothing else of the shell; none may throw.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The window is closing, whatever caused it (the program, or the window manager).
  virtual void OnClose() {}
  // The window's timer fired.
  virtual void OnTimer() {}
  // A mouse button went down on the window (control 0) or on one of its controls.
  virtual void OnMousePress(int /*control*/, MouseButton) {}
  // A control was clicked: pressed and released on it.
  virtual void OnClick(int /*control*/) {}
  // A key went down while the window had the focus.
  virtual void OnKeyPress() {}
  // The keyboard asked for the window's menu (the context-menu key, or Shift+F10) while the
  // window had the focus.
  virtual void OnMenuKey() {}
  // An item of the window's pop-up menu was chosen: its command.
  virtual void OnMenuChoice(int /*command*/) {}
  // The window's notification-area icon was pressed with the left or the right button.
  virtual void OnTrayPress(MouseButton) {}
  // The window now has another number of pixels to the twip (it moved to a monitor of another
  // dpi): it kept its size in twips, and what was drawn on its surface must be drawn again.
  virtual void OnScaleChanged() {}
};

class Window {
 public:
  virtual ~Window() = default;
  // The window's outer left, top, width and height, in twips from the screen's top-left corner.
  // Places are in the desktop's twips (the platform's twips per pixel); sizes, and everything
  // inside the window, in twips at the dpi of the window's own monitor.
  virtual float Left() = 0;
  virtual float Top() = 0;
  virtual float Width() = 0;
  virtual float Height() = 0;
  // Moves and sizes the window, in twips.
  virtual void Move(float left, float top, float width, float height) = 0;
  // False where the window system never tells a window where it stands (native Wayland): Left
  // and Top then mean nothing. The place last known can still be read after the display is gone.
  virtual bool PositionKnown() = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Puts the window into a stacking band, keeping its place and size; shows it if hidden.
  virtual void SetStacking(Stacking stacking) = 0;
  // Makes the window the foreground window, so that a menu it opens closes when clicked away.
  virtual void BringToFront() = 0;
  // Hands the window to the window system's move: it follows the pointer while the left button
  // stays down. Called from a left press.
  virtual void BeginDrag() = 0;
  // Colour of printed text; false, changing nothing, when colour is no colour.
  virtual bool SetTextColour(Colour colour) = 0;
  // Size of printed text, in points.
  virtual void SetFontSize(float points) = 0;
  // Fills the drawing surface with the back colour; the text position goes back to 0, 0.
  virtual void ClearSurface() = 0;
  // Where the next printed text begins (top-left of its first letter cell), in twips.
  virtual void SetTextPosition(float x, float y) = 0;
  // Draws text at the text position in the window's font and text colour, with no background.
  virtual void Print(const std::string& text) = 0;
  // What assistive technology (screen readers) reads for the window: its name and a description
  // of what it shows now, UTF-8.
  virtual void Describe(const std::string& name, const std::string& description) = 0;
  // Repaints the window from its drawing surface at once.
  virtual void RepaintNow() = 0;
  // Draws part of a picture box's picture, scaled, into a rectangle of the surface; both in twips.
  virtual void PaintPicture(int pictureBox, TwipRect destination, TwipRect source) = 0;
  // Copies width × height pixels of a picture box's picture onto the surface's corner, then the
  // same block stretched over stretchedWidth × stretchedHeight pixels there (blits, not painting).
  virtual void CopyPicture(int pictureBox, int width, int height, int stretchedWidth,
                           int stretchedHeight) = 0;
  // A label's caption.
  virtual void SetCaption(int control, const std::string& text) = 0;
  // A label's text colour; false, changing nothing, when colour is no colour.
  virtual bool SetControlTextColour(int control, Colour colour) = 0;
  // A label's font size, in points.
  virtual void SetControlFontSize(int control, float points) = 0;
  // A progress bar's value; it fills that share of its 0 … 100 range, fractions included.
  virtual void SetBarValue(int control, float value) = 0;
  // A control's outer width and height, in twips; a picture box is its picture and a border.
  virtual float ControlWidth(int control) = 0;
  virtual float ControlHeight(int control) = 0;
  // Replaces a picture box's picture by the image in a file; false, changing nothing, on failure.
  virtual bool LoadPicture(int pictureBox, const std::string& path) = 0;
  // Shows menu at the pointer; returns when it is closed, after OnMenuChoice for the item chosen.
  virtual void PopupMenu(const Menu& menu) = 0;
  // Shows the window modally; returns once it has been closed.
  virtual void ShowModal() = 0;
  // Raises OnClose once, then hides the window for good.
  virtual void Close() = 0;
};

// Something the user is told without being asked: one notification per subject, a later one
// taking its place where the desktop allows.
struct Notification {
  enum class Urgency { kNormal, kWarning, kCritical };
  std::string subject;
  std::string summary;
  std::string body;
  Urgency urgency = Urgency::kNormal;
  std::string category;  // the desktop's word for its kind ("transfer.complete"); "" for none
};

// The notification-area icon of a window: the program icon with a tip of at most 63 characters
// (longer tips are cut). Presses on it reach the window's OnTrayPress.
class Tray {
 public:
  virtual ~Tray() = default;
  // Shows the icon with tip; false when it is shown already (nothing changes) or cannot be.
  virtual bool Add(const std::string& tip) = 0;
  // Replaces the tip; false when the icon is not shown.
  virtual bool SetToolTip(const std::string& tip) = 0;
  // Takes the icon away; false when it was not shown.
  virtual bool Remove() = 0;
  // True while the icon stands in a notification area, where the user can press it.
  virtual bool Shown() = 0;
  // Tells the user (Linux: the desktop's notification server; Windows: a balloon on the icon),
  // without waiting; false when nothing can show it, which is logged.
  virtual bool Notify(const Notification& notification) = 0;
  // Marks the icon as asking for attention (something went wrong) or not, with the latest event's
  // summary for the desktop's longer tip ("" for none); false where the desktop shows neither.
  virtual bool SetAttention(bool needed, const std::string& latest) = 0;
};

struct Version {
  std::int16_t major = 0, minor = 0, revision = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // A new window, hidden, at the design's size; its timer runs from now on.
  virtual std::unique_ptr<Window> MakeWindow(const WindowDesign& design, WindowEvents& events) = 0;
  // The notification-area icon of owner, not yet shown; owner outlives it.
  virtual std::unique_ptr<Tray> MakeTray(Window& owner) = 0;
  // A modal message box with one OK button and no icon; returns when it is closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& title) = 0;
  // Runs the events already queued, then returns.
  virtual void RunPendingEvents() = 0;
  // Runs events, waiting for them, until done() is true, the program has ended, or milliseconds
  // have passed.
  virtual void RunEventsUntil(int milliseconds, const std::function<bool()>& done) = 0;
  // Runs work on a thread of its own, then what it returns on the window's thread, from the event
  // loop (menus and message boxes included); that part is dropped once the program has ended.
  virtual void RunInBackground(std::function<std::function<void()>()> work) = 0;
  // Ends the program at once: no further events, Run returns exitStatus (0: a normal end).
  virtual void EndProgram(int exitStatus) = 0;
  // Dispatches events until EndProgram; the exit status given there.
  virtual int Run() = 0;
  // Twips per pixel across and down, from the screen's logical resolution (15 at 96 dpi).
  virtual float TwipsPerPixelX() = 0;
  virtual float TwipsPerPixelY() = 0;
  // The screen's width and height, in twips.
  virtual float ScreenWidth() = 0;
  virtual float ScreenHeight() = 0;
  // Every screen, whole and less its panels and taskbars, in twips.
  virtual std::vector<ScreenArea> Screens() = 0;
  // Makes this process the one that runs for key (a file-name-safe text) for this user. True when
  // no other does; onAnotherStart then runs, from the event loop, whenever a later start asks.
  // False when one runs already: it has been asked to show itself.
  virtual bool ClaimSingleInstance(const std::string& key,
                                   std::function<void()> onAnotherStart) = 0;
  // Gives the claim up: later starts run on their own, and onAnotherStart runs no more.
  virtual void ReleaseSingleInstance() = 0;
  // ending runs, from the event loop, whenever the program is asked to end from outside: SIGTERM,
  // SIGHUP or SIGINT, the session ending, the toolkit quitting. An empty ending stops that.
  virtual void OnEndRequest(std::function<void()> ending) = 0;
  // lastWords runs once if the display goes away and the program must end at once; windows can
  // then tell only what they knew, and show nothing. An empty lastWords stops that.
  virtual void OnDisplayLost(std::function<void()> lastWords) = 0;
  // The program's version numbers.
  virtual Version ProgramVersion() = 0;
};

// The edition's platform; argc and argv as main got them.
std::unique_ptr<Platform> MakePlatform(int& argc, char** argv);

}  // namespace norvalume::platform

/*
 * Turns a window design into a real window and the window's messages into calls on its
 * WindowEvents. WindowProc finds the object through the handle's user data and hands messages to
 * Message; progress bars are child windows whose messages come through BarProc to BarMessage,
 * while labels and frames are only rectangles that ControlAt tests. Sizes are kept in twips and
 * converted at the dpi of the window's own monitor, so a dpi change lays everything out again from
 * the design. Close clears loaded_ and hides the window, which ends ShowModal's loop and silences
 * the timer; the handle itself lives until the destructor.
 */
#include "platform/win32/win32_window.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <exception>

#include "platform/forms/form_rules.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_tray.h"
#include "system/debug_log.h"
#include "system/win32/win32_text.h"

namespace norvalume::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"NorvalumeForm";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTakeFocusMessage = WM_APP + 2;

// Runs a message handler; an exception it throws goes to the debug log, never out of the window
// procedure.
template <typename F>
LRESULT Fenced(F&& handler) noexcept {
  // An exception must not unwind through the system's code that called the procedure, so a failed
  // handler answers 0.
  try {
    return handler();
  } catch (const std::exception& e) {
    system::LogDebug(e.what());
  } catch (...) {
    system::LogDebug("unexpected failure in a window procedure");
  }
  return 0;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is sent while CreateWindowExW is still running in the constructor. Attach gives
  // the object its handle here, so the messages that follow during creation already find it.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32Window*>(create->lpCreateParams)->Attach(hwnd);
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Null for messages that come before WM_NCCREATE, and again once the destructor has cleared the
  // user data.
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return Fenced([&] { return window->Message(message, wParam, lParam); });
}

LRESULT CALLBACK BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                         DWORD_PTR window) {
  // The last argument is the object pointer that MakeControl gave to SetWindowSubclass.
  return Fenced([&] {
    return reinterpret_cast<Win32Window*>(window)->BarMessage(hwnd, message, wParam, lParam);
  });
}

void RegisterWindowClass() {
  // A class name can be registered only once per process, so the static runs this for the first
  // window alone. A failure is remembered too and shows up again as a failed CreateWindowExW.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    if (RegisterClassExW(&wc) != 0) return true;
    system::LogSystemError("registering the window class");
    return false;
  }();
  (void)registered;
}

IconHandle IconFromBytes(const std::string& bytes) {
  if (bytes.size() <= 22) return {};
  auto* directory = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  const int offset = LookupIconIdFromDirectoryEx(directory, TRUE, 32, 32, LR_DEFAULTCOLOR);
  // The result is used as an offset into the bytes, so it must fall inside them: this keeps the
  // pointer below in range and the remaining length above zero.
  if (offset <= 0 || static_cast<std::size_t>(offset) >= bytes.size()) return {};
  return IconHandle(CreateIconFromResourceEx(directory + offset,
                                             static_cast<DWORD>(bytes.size() - offset), TRUE,
                                             0x00030000, 32, 32, LR_DEFAULTCOLOR));
}

}  // namespace

StackingCall ForStacking(Stacking stacking) {
  constexpr UINT kKeepPlaceAndShow = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
  switch (stacking) {
    case Stacking::kTopmost:
      return {HWND_TOPMOST, kKeepPlaceAndShow};
    case Stacking::kOrdinary:
      return {HWND_NOTOPMOST, kKeepPlaceAndShow};
    case Stacking::kTopOfBand:
      // Handled after the switch, where HWND_TOP raises the window among its equals without
      // changing whether it is topmost.
      break;
  }
  return {HWND_TOP, kKeepPlaceAndShow};
}

// The order matters: the window must exist before its dpi can be read, the dpi must be known
// before twips become pixels, and the controls must all be made before they are laid out.
Win32Window::Win32Window(Win32Platform& platform, const WindowDesign& design, WindowEvents& events)
    : platform_(platform), design_(design), events_(events) {
  RegisterWindowClass();
  // A design colour that ToColorRef does not accept gives way to the user's own button colours.
  back_ = ToColorRef(design.backColour, back_) ? back_ : GetSysColor(COLOR_BTNFACE);
  fore_ = ToColorRef(design.foreColour, fore_) ? fore_ : GetSysColor(COLOR_BTNTEXT);
  // Made hidden and with no size. WS_EX_TOOLWINDOW keeps it off the taskbar, and the last argument
  // is what WindowProc receives as lpCreateParams.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0,
                          0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) system::LogSystemError("creating a window");
  // Sized once its monitor, and so its dpi, is known.
  dpi_ = WindowDpi(hwnd_);
  // The size is remembered in twips, so repeated dpi changes start from the exact value and
  // rounding does not add up.
  size_ = {0, 0, design.width, design.height};
  // A width of 3000 twips is 200 pixels at 96 dpi (15 twips each) and 300 at 144 dpi (10 twips
  // each).
  const int width = ToPixels(design.width), height = ToPixels(design.height);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  icon_ = IconFromBytes(design.icon);
  if (icon_) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.Get()));
  if (design.persistentSurface) EnsureSurface(width, height);
  for (const ControlDesign& c : design.controls) MakeControl(c);
  LayOutControls();
  if (design.timerMilliseconds > 0)
    SetTimer(hwnd_, kTimerId, static_cast<UINT>(design.timerMilliseconds), nullptr);
}

Win32Window::~Win32Window() {
  if (hwnd_ != nullptr) {
    // DestroyWindow sends more messages; with the user data cleared they go to DefWindowProcW and
    // not to an object that is being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void Win32Window::MakeControl(const ControlDesign& c) {
  // Makes the entry on first use; a second design with the same id would overwrite the first.
  Control& control = controls_[c.id];
  control.design = c;
  control.caption = system::win32::Wide(c.caption);
  control.colour = fore_;
  // A design without a font size gets 9 points.
  control.points = c.font.points > 0 ? c.font.points : 9.0f;
  if (c.kind == ControlKind::kProgressBar) {
    // For a child window the menu argument is its id, which BarMessage reads back with
    // GetDlgCtrlID. The bar has no size until LayOutControls moves it.
    control.window = CreateWindowExW(
        0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0, 0, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control.window, PBM_SETRANGE32, 0, kBarRange);
    // As the system's proxy has it, said by us too for readers without that proxy.
    control.accessible = std::make_shared<AccessibleTexts>();
    control.accessible->role = ROLE_SYSTEM_PROGRESSBAR;
    // Presses on the bar reach the window's events like presses on the window.
    SetWindowSubclass(control.window, BarProc, static_cast<UINT_PTR>(c.id),
                      reinterpret_cast<DWORD_PTR>(this));
  } else if (c.kind == ControlKind::kPictureBox) {
    SetPicture(control, BitmapFromBytes(c.picture), PictureOrigin::kProgram);
  }
}

void Win32Window::LayOutControls() {
  // Holds the frame met last, so a frame must stand before its controls in the design. With a
  // frame at pixel 10, a control 150 twips inside it starts at pixel 20 at 96 dpi.
  RECT frame{};
  for (const ControlDesign& c : design_.controls) {
    Control& control = controls_[c.id];
    const int dx = c.inFrame ? frame.left : 0, dy = c.inFrame ? frame.top : 0;
    // Right and bottom are converted from the sum instead of adding a rounded width, so controls
    // that meet at an edge in twips also meet in pixels.
    control.rect = {dx + ToPixels(c.rect.left), dy + ToPixels(c.rect.top),
                    dx + ToPixels(c.rect.left + c.rect.width),
                    dy + ToPixels(c.rect.top + c.rect.height)};
    if (c.kind == ControlKind::kFrame) frame = control.rect;
    if (control.window != nullptr) {
      ::MoveWindow(control.window, control.rect.left, control.rect.top,
                   control.rect.right - control.rect.left, control.rect.bottom - control.rect.top,
                   TRUE);
    }
  }
  // The labels' rectangles have just changed, and screen readers are given copies of them.
  TellLabels();
}

void Win32Window::TellLabels() {
  // Drawn, so without windows of their own: screen readers find them through the window's object.
  accessible_->parts.clear();
  for (const auto& [id, c] : controls_) {
    if (c.design.kind == ControlKind::kLabel)
      accessible_->parts.push_back({c.caption, ROLE_SYSTEM_STATICTEXT, c.rect});
  }
}

void Win32Window::Rescale(UINT dpi, const RECT& suggested) {
  if (dpi == 0 || dpi == dpi_) return;
  // Set before any conversion below, since ToPixels reads it. Only the place is taken from the
  // suggested rectangle; the size comes from size_.
  dpi_ = dpi;
  const int w = ToPixels(size_.width), h = ToPixels(size_.height);
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutControls();
  if (design_.persistentSurface) {
    // The old surface has the old dpi's size, so it is dropped before one is made at the new size.
    surface_.reset();
    EnsureSurface(w, h);
  }
  // Told only after the layout and surface are at the new scale, and before the repaint is asked
  // for, so what the handler changes is in the next painting.
  events_.OnScaleChanged();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

int Win32Window::ToPixels(float twips) const {
  return forms::ToPixels(twips, TwipsPerPixelAt(dpi_));
}
float Win32Window::ToTwips(double pixels) const {
  return forms::ToTwips(pixels, TwipsPerPixelAt(dpi_));
}

Win32Window::Control* Win32Window::Find(int id) {
  const auto it = controls_.find(id);
  // Null for an id the design does not have; callers must test it.
  return it == controls_.end() ? nullptr : &it->second;
}

// Places in the desktop's twips: the same on every monitor, so a saved place comes back whatever
// dpi the window's monitor has.
float Win32Window::Left() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return forms::ToTwips(r.left, platform_.TwipsPerPixelX());
}
float Win32Window::Top() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return forms::ToTwips(r.top, platform_.TwipsPerPixelY());
}
// Sizes go by the window's own dpi, unlike places: 300 pixels on a 144 dpi monitor are 3000 twips
// whatever the system dpi is.
float Win32Window::Width() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return ToTwips(r.right - r.left);
}
float Win32Window::Height() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return ToTwips(r.bottom - r.top);
}

void Win32Window::Move(float left, float top, float width, float height) {
  // Stored before the window moves: crossing to another monitor can bring WM_DPICHANGED during the
  // call, and Rescale works from size_.
  size_ = {0, 0, width, height};
  const int w = ToPixels(width), h = ToPixels(height);
  ::SetWindowPos(hwnd_, nullptr, forms::ToPixels(left, platform_.TwipsPerPixelX()),
                 forms::ToPixels(top, platform_.TwipsPerPixelY()), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (design_.persistentSurface) EnsureSurface(w, h);
}

void Win32Window::SetVisible(bool visible) {
  if (visible)
    Show(SW_SHOW);
  else
    ShowWindow(hwnd_, SW_HIDE);
}

void Win32Window::Show(int command) {
  // Centred on the primary screen at the first showing only, so a window that is hidden and shown
  // again stays where it was moved.
  if (design_.centred && !centredOnce_) {
    centredOnce_ = true;
    RECT r;
    GetWindowRect(hwnd_, &r);
    const forms::PixelPoint at =
        forms::CentredOrigin(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                             r.right - r.left, r.bottom - r.top);
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd_, command);
}

void Win32Window::SetStacking(Stacking stacking) {
  // The flags include SWP_SHOWWINDOW, so this also shows a hidden window, without the centring
  // that Show does.
  const StackingCall call = ForStacking(stacking);
  ::SetWindowPos(hwnd_, call.insertAfter, 0, 0, 0, 0, call.flags);
}

void Win32Window::BringToFront() {
  ::SetForegroundWindow(hwnd_);
}

void Win32Window::BeginDrag() {
  // The system's own move loop, as for a press on a caption bar.
  ::ReleaseCapture();
  std::int32_t zero = 0;
  ::SendMessageA(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, reinterpret_cast<LPARAM>(&zero));
}

void Win32Window::PopupMenu(const Menu& items) {
  // The handle owns the menu and destroys it on return, after the choice has been made.
  MenuHandle menu(CreatePopupMenu());
  for (const MenuItem& item : items) {
    if (item.separator) {
      AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu.Get(),
                  MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) |
                      (item.enabled ? MF_ENABLED : MF_GRAYED),
                  static_cast<UINT_PTR>(item.command), system::win32::Wide(item.caption).c_str());
    }
  }
  POINT at;
  GetCursorPos(&at);
  // The owner must be the foreground window, or the menu would not close when the user clicks away.
  ::SetForegroundWindow(hwnd_);
  // TPM_RETURNCMD makes the call wait and return the chosen command instead of sending WM_COMMAND.
  // Zero means nothing was chosen, so an item whose command is 0 cannot be reported.
  const int chosen = TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                    at.x, at.y, 0, hwnd_, nullptr);
  // An empty message after the menu makes the window's task switch complete, without which the
  // next menu could close as soon as it opens.
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  // Messages are still dispatched while the menu is open, so the program may have ended in the
  // meantime.
  if (chosen != 0 && !platform_.Ended()) events_.OnMenuChoice(chosen);
}

void Win32Window::ShowModal() {
  Show(SW_SHOWNA);
  // Wine: a window activated as it is shown, before the X server has mapped it, keeps the
  // keyboard focus from it; asked again from the loop, once the window is up.
  PostMessageW(hwnd_, kTakeFocusMessage, 0, 0);
  MSG msg;
  // Close clears loaded_. Messages for the program's other windows are dispatched here as well, so
  // they stay alive while this one is up.
  while (loaded_ && !platform_.Ended()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has consumed WM_QUIT; Run would otherwise wait on without it.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Window::TakeFocus() {
  // The request was posted, so the window may have been closed or hidden before it arrives.
  if (!loaded_ || !IsWindowVisible(hwnd_)) return;
  ::SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

void Win32Window::Close() {
  if (!loaded_) return;
  // Cleared before OnClose, so a handler that calls Close again returns at once instead of being
  // told twice.
  loaded_ = false;
  // A WM_TIMER already in the queue survives KillTimer, which is why Message tests loaded_ as
  // well.
  KillTimer(hwnd_, kTimerId);
  events_.OnClose();
  ShowWindow(hwnd_, SW_HIDE);
  // GetMessageW in ShowModal blocks until something arrives; this lets it return and see that
  // loaded_ is false.
  PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes a modal loop
}

// Gives the id of the label or frame under a point in client pixels, or 0 for none. Picture boxes
// are not looked at, and progress bars report their own presses.
int Win32Window::ControlAt(POINT p) const {
  int hit = 0;
  for (const auto& [id, c] : controls_) {
    // Labels lie inside the frame: the innermost control wins.
    if ((c.design.kind == ControlKind::kLabel || c.design.kind == ControlKind::kFrame) &&
        PtInRect(&c.rect, p)) {
      // A frame counts only while nothing has been hit, and a label replaces it, so the result
      // does not depend on which of the two comes first.
      if (hit == 0 || c.design.kind == ControlKind::kLabel) hit = id;
    }
  }
  return hit;
}

// A pointer move at x = 513, y = 0 has lParam 513, the same as a left press on the icon. Here its
// client position equals the pointer's, so it is recognised as a move.
bool Win32Window::IsPointerMove(LPARAM lParam) const {
  const DWORD at = GetMessagePos();
  // Read as signed numbers, because screen positions are negative on monitors left of or above the
  // primary one.
  POINT p{GET_X_LPARAM(static_cast<LPARAM>(at)), GET_Y_LPARAM(static_cast<LPARAM>(at))};
  ScreenToClient(hwnd_, &p);
  return p.x == GET_X_LPARAM(lParam) && p.y == GET_Y_LPARAM(lParam);
}

void Win32Window::MousePressed(MouseButton button, LPARAM lParam) {
  // Remembered until the release, which makes a click only on the same control. It is 0 when the
  // press met no label or frame.
  pressed_ = ControlAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  events_.OnMousePress(pressed_, button);
}

void Win32Window::MouseReleased(LPARAM lParam) {
  const int released = ControlAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  const int pressed = pressed_;
  // Cleared before OnClick, since the handler may open a menu or a modal window whose message loop
  // brings new presses.
  pressed_ = 0;
  if (pressed != 0 && released == pressed) events_.OnClick(pressed);
}

LRESULT Win32Window::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages get their numbers at run time, so they cannot be case labels. A failed
  // registration leaves 0, which is WM_NULL and must not count as a restart of Explorer.
  if (message == platform_.TaskbarCreatedMessage() && message != 0) {
    if (tray_ != nullptr) tray_->AddAgain();
    return 0;
  }
  if (platform_.SessionMessage(message)) return 0;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Nonzero says the background is dealt with; the class has no brush, and painting is left to
      // WM_PAINT.
      return 1;
    case kTakeFocusMessage:
      TakeFocus();
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId && loaded_ && !platform_.Ended()) events_.OnTimer();
      return 0;
    case WM_LBUTTONDOWN:
      MousePressed(MouseButton::kLeft, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      MousePressed(MouseButton::kRight, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      MousePressed(MouseButton::kMiddle, lParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseReleased(lParam);
      return 0;
    case kTrayCallbackMessage:
      // The icon's presses carry the mouse message in lParam. The pointer's own moves carry where
      // it is, which a window this wide at a high dpi can make look like a press: those are the
      // moves whose lParam is where the pointer stood when the message was made.
      if (const auto button = TrayButton(lParam);
          button && !IsPointerMove(lParam) && loaded_ && tray_ != nullptr)
        events_.OnTrayPress(*button);
      return 0;
    case WM_DPICHANGED:
      // The high word of wParam is the new dpi, and lParam points to the rectangle Windows
      // proposes for it.
      Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    // F10 arrives as WM_SYSKEYDOWN, so both messages are needed for Shift+F10. Neither reaches
    // DefWindowProcW, so Alt+F4 is reported as a key press and does not close the window.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The system would make these a WM_CONTEXTMENU; the keys are taken here instead.
      if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
        events_.OnMenuKey();
      else
        events_.OnKeyPress();
      return 0;
    case WM_GETOBJECT:
      // Zero means the request was not for this object, and the system's own answer is given
      // instead.
      if (const LRESULT object = AnswerAccessibleObject(hwnd_, wParam, lParam, accessible_))
        return object;
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_CONTEXTMENU:
      if (lParam == -1) events_.OnMenuKey();  // asked for from the keyboard some other way
      return 0;
    case WM_CLOSE:
      // DefWindowProcW would destroy the window; Close hides it and keeps the handle for the
      // object.
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // never stands in the way of logging off
    case WM_ENDSESSION:
      // The process may be ended as soon as this returns: the unload runs now.
      if (wParam != FALSE && loaded_) platform_.SessionEnding();
      return 0;
    default:
      // Also takes the creation messages, WM_NCCREATE among them, whose default answer lets
      // CreateWindowExW go on.
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// Presses are passed on with the bar's id but do not set pressed_, so a press and release on a bar
// give OnMousePress and no OnClick.
LRESULT Win32Window::BarMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(bar);
  switch (message) {
    case WM_LBUTTONDOWN:
      events_.OnMousePress(id, MouseButton::kLeft);
      return 0;
    case WM_RBUTTONDOWN:
      events_.OnMousePress(id, MouseButton::kRight);
      return 0;
    case WM_MBUTTONDOWN:
      events_.OnMousePress(id, MouseButton::kMiddle);
      return 0;
    case WM_GETOBJECT:
      // Falls through to the bar's own answer when the id is unknown or the request is for another
      // object.
      if (const Control* c = Find(id); c != nullptr) {
        if (const LRESULT object = AnswerAccessibleObject(bar, wParam, lParam, c->accessible))
          return object;
      }
      return DefSubclassProc(bar, message, wParam, lParam);
    default:
      // Painting, PBM_ messages and the rest must reach the bar's original procedure, or it would
      // neither draw nor move.
      return DefSubclassProc(bar, message, wParam, lParam);
  }
}

}  // namespace norvalume::platform::win32

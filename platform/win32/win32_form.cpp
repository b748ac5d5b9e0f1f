/*
 * Shows a form described by a FormDesign as a borderless popup window and turns its messages into
 * calls on FormEvents. FormProc finds the form through the window's user data and passes messages
 * to Message; progress bars are child windows whose messages come through BarProc, while labels
 * and frames are only drawn. Positions and sizes cross the public methods in twips and are worked
 * on in pixels. Print, Cls and PaintPicture draw on an off-screen surface, which Paint later
 * copies to the window with frames and labels on top. Picture boxes are not shown themselves: they
 * hold bitmaps for PaintPicture to copy from.
 */
#include "platform/win32/win32_form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace norvalume::platform::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"NorvalumeForm";
constexpr UINT_PTR kTimerId = 1;
constexpr int kBarRange = 10000;  // the bar's steps: a fraction of a percent shows
constexpr LONG kMaxSide = 8192;   // far beyond any skin

// The form's pointer travels in CreateWindowExW's last argument and is stored at WM_NCCREATE, so
// messages reach the form while its constructor is still running. Messages before that, and those
// after the destructor has cleared the pointer, get the default treatment.
LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32Form*>(create->lpCreateParams)->Attach(hwnd);
  }
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // No exception may leave a window procedure.
  try {
    return form->Message(message, wParam, lParam);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvalume: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "norvalume: unexpected failure in a window procedure\n");
  }
  // A message that failed counts as handled.
  return 0;
}

// The last argument is the form given to SetWindowSubclass. Exceptions stop here for the same
// reason as in FormProc.
LRESULT CALLBACK BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                         DWORD_PTR form) {
  try {
    return reinterpret_cast<Win32Form*>(form)->BarMessage(hwnd, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// The static's initialiser runs once, however many forms are made; a failed registration is not
// tried again.
void RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kFormClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// The face Windows uses in message boxes. If the call fails, the zeroed structure gives an empty
// name, and the font mapper chooses a face.
std::wstring DefaultFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont.lfFaceName;
}

// There are 72 points to the inch, so 9 points at 96 dpi is 12 pixels. The height is passed as -12
// because a negative value means the height of the characters, without the leading above them. The
// caller deletes the font.
HFONT MakeFont(const Font& font, float points) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const std::wstring face = font.face.empty() ? DefaultFace() : Wide(font.face);
  return CreateFontW(-static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0)), 0, 0,
                     0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE,
                     static_cast<DWORD>(font.charset != 0 ? font.charset : DEFAULT_CHARSET),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                     face.c_str());
}

// A font for text in a box width pixels wide: smaller as far as needed, so that text is never cut.
HFONT FittedFont(HDC dc, const Font& font, float points, const std::wstring& text, int width) {
  // Tries 9, 8.75, 8.5 and so on, measuring with a real font each time. It stops at 5 points even
  // if the text is still too wide, and a width of 0 or less takes the first size as it is. The
  // caller deletes the font.
  for (float p = points;; p -= 0.25f) {
    HFONT f = MakeFont(font, p);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // A font must be out of the device context before it can be deleted, here or by the caller.
    SelectObject(dc, old);
    if (size.cx <= width || p <= 5.0f || width <= 0) return f;
    DeleteObject(f);
  }
}

// A colour outside 0 to 0xFFFFFF leaves out untouched, so that callers which pass a field keep its
// old colour. 0x0000FF is pure red.
bool ToColorRef(Colour colour, COLORREF& out) {
  if (colour < 0 || colour > 0xFFFFFF) return false;
  out = static_cast<COLORREF>(colour);  // both are 0x00BBGGRR
  return true;
}

// The bits add up: Ctrl and Alt together give 6. GetKeyState sets the top bit for a key that is
// down, hence the test for a negative value, and it tells the state as of the message being
// handled.
std::int16_t ShiftState() {
  return static_cast<std::int16_t>(((GetKeyState(VK_SHIFT) < 0) ? 1 : 0) |
                                   ((GetKeyState(VK_CONTROL) < 0) ? 2 : 0) |
                                   ((GetKeyState(VK_MENU) < 0) ? 4 : 0));
}

// Gives the left, right and middle buttons the same values that Message passes to MouseDown; left
// and right held together give 3.
std::int16_t Buttons(WPARAM wParam) {
  return static_cast<std::int16_t>(((wParam & MK_LBUTTON) ? 1 : 0) |
                                   ((wParam & MK_RBUTTON) ? 2 : 0) |
                                   ((wParam & MK_MBUTTON) ? 4 : 0));
}

// A device-independent bitmap from the bytes of a .bmp file; nullptr for anything else.
HBITMAP BitmapFromBytes(const std::string& bytes) {
  // The size comes first: the two letters and both headers are read only once the bytes are known
  // to reach that far.
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' ||
      bytes[1] != 'M') {
    return nullptr;
  }
  BITMAPFILEHEADER file;
  std::memcpy(&file, bytes.data(), sizeof file);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof file);
  // A negative height marks a bitmap stored from the top row down; only its size matters here.
  const LONG w = info->bmiHeader.biWidth, h = std::labs(info->bmiHeader.biHeight);
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes.
  const std::size_t stride =
      ((static_cast<std::size_t>(w) * info->bmiHeader.biBitCount + 31) / 32) * 4;
  // The order matters: the offset is checked before it is subtracted, so the unsigned difference
  // cannot wrap, and a negative width is refused before the stride made from it is used. A
  // compressed bitmap with fewer bytes than its full rows would need is refused too.
  if (w <= 0 || w > kMaxSide || h == 0 || h > kMaxSide || file.bfOffBits >= bytes.size() ||
      bytes.size() - file.bfOffBits < stride * static_cast<std::size_t>(h)) {
    return nullptr;
  }
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bytes.data() + file.bfOffBits,
                                  info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace

Win32Form::Win32Form(Win32Platform& platform, const FormDesign& design, FormEvents& events)
    : platform_(platform), design_(design), events_(events) {
  RegisterFormClass();
  // A design colour that is no plain RGB value falls back to the system's. This has to come before
  // the controls are made, as each starts with a copy of fore_.
  back_ = ToColorRef(design.backColour, back_) ? back_ : GetSysColor(COLOR_BTNFACE);
  fore_ = ToColorRef(design.foreColour, fore_) ? fore_ : GetSysColor(COLOR_BTNTEXT);
  // The window starts hidden, since WS_VISIBLE is not given. WS_CLIPCHILDREN keeps Paint from
  // drawing over the progress bars, and this is what FormProc receives at WM_NCCREATE.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                          TwipsToPixelsX(design.width), TwipsToPixelsY(design.height), nullptr,
                          nullptr, GetModuleHandleW(nullptr), this);
  if (!design.icon.empty() && design.icon.size() > 22) {
    const auto* dir = reinterpret_cast<const BYTE*>(design.icon.data());
    const int id =
        LookupIconIdFromDirectoryEx(const_cast<BYTE*>(dir), TRUE, 32, 32, LR_DEFAULTCOLOR);
    // The result serves as an offset into the icon's bytes, so it must lie inside them.
    if (id > 0 && static_cast<std::size_t>(id) < design.icon.size()) {
      icon_ = CreateIconFromResourceEx(const_cast<BYTE*>(dir) + id,
                                       static_cast<DWORD>(design.icon.size() - id), TRUE,
                                       0x00030000, 32, 32, LR_DEFAULTCOLOR);
    }
    if (icon_ != nullptr)
      SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
  // Without a surface, Print, Cls and PaintPicture do nothing, and Paint fills the window with the
  // back colour.
  if (design.persistentSurface)
    EnsureSurface(TwipsToPixelsX(design.width), TwipsToPixelsY(design.height));

  // The last frame met so far. A control inside a frame is placed relative to it, so the frame has
  // to come before its contents in the design.
  RECT frame{};
  for (const ControlDesign& c : design.controls) {
    Control& control = controls_[c.id];
    control.design = c;
    const int dx = c.inFrame ? frame.left : 0, dy = c.inFrame ? frame.top : 0;
    // Right and bottom are rounded from the edge itself, not from the size, so controls that touch
    // in twips also touch in pixels. At 15 twips per pixel, left 100 and width 100 give edges 7
    // and 13.
    control.rect = {dx + TwipsToPixelsX(c.rect.left), dy + TwipsToPixelsY(c.rect.top),
                    dx + TwipsToPixelsX(c.rect.left + c.rect.width),
                    dy + TwipsToPixelsY(c.rect.top + c.rect.height)};
    control.caption = Wide(c.caption);
    control.colour = fore_;
    control.points = c.font.points > 0 ? c.font.points : 9.0f;
    switch (c.kind) {
      case ControlKind::kFrame:
        frame = control.rect;
        break;
      case ControlKind::kProgressBar:
        // The control's id becomes the child window's id, which BarMessage reads back to tell
        // which bar was pressed.
        control.window = CreateWindowExW(0, PROGRESS_CLASSW, L"",
                                         WS_CHILD | WS_VISIBLE | PBS_SMOOTH, control.rect.left,
                                         control.rect.top, control.rect.right - control.rect.left,
                                         control.rect.bottom - control.rect.top, hwnd_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                         GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control.window, PBM_SETRANGE32, 0, kBarRange);
        SetWindowSubclass(control.window, BarProc, static_cast<UINT_PTR>(c.id),
                          reinterpret_cast<DWORD_PTR>(this));
        break;
      case ControlKind::kPictureBox:
        // Without a usable picture the box has no device context, and PaintPicture then passes
        // over it.
        SetPicture(control, BitmapFromBytes(c.picture));
        break;
      case ControlKind::kLabel:
        break;
    }
  }
  // The design gives only the first state of the ticks; PopupMenu reads them from here.
  for (const MenuItem& item : design.menu) checked_[item.id] = item.checked;
  // The timer runs from now on, whether the form is visible or not, until Unload stops it.
  if (design.timerMilliseconds > 0)
    SetTimer(hwnd_, kTimerId, static_cast<UINT>(design.timerMilliseconds), nullptr);
}

Win32Form::~Win32Form() {
  for (auto& [id, c] : controls_) {
    if (c.dc != nullptr) {
      // A bitmap cannot be deleted while it is selected, so the context's first one is put back
      // before anything is freed. The surface below follows the same order.
      SelectObject(c.dc, c.oldBitmap);
      DeleteDC(c.dc);
    }
    if (c.bitmap != nullptr) DeleteObject(c.bitmap);
  }
  if (surfaceDC_ != nullptr) {
    SelectObject(surfaceDC_, oldSurfaceBitmap_);
    DeleteDC(surfaceDC_);
    DeleteObject(surfaceBitmap_);
  }
  if (hwnd_ != nullptr) {
    // Cleared first, so that the messages sent during destruction do not reach a form that is
    // being taken apart.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  // Only after the window that shows it is gone.
  if (icon_ != nullptr) DestroyIcon(icon_);
}

// Rounds to the nearest pixel: at 15 twips per pixel, 100 twips are 6.67 pixels and become 7. A
// length turned into pixels and back may therefore differ a little.
int Win32Form::TwipsToPixelsX(float twips) const {
  return static_cast<int>(std::lround(twips / platform_.TwipsPerPixelX()));
}
int Win32Form::TwipsToPixelsY(float twips) const {
  return static_cast<int>(std::lround(twips / platform_.TwipsPerPixelY()));
}
float Win32Form::PixelsToTwipsX(double px) const {
  return static_cast<float>(px * platform_.TwipsPerPixelX());
}
float Win32Form::PixelsToTwipsY(double py) const {
  return static_cast<float>(py * platform_.TwipsPerPixelY());
}

Win32Form::Control* Win32Form::Find(int id) {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

// Also 0 for a picture box that has no picture yet.
Handle Win32Form::PictureDC(int control) {
  Control* c = Find(control);
  return c == nullptr ? 0 : reinterpret_cast<Handle>(c->dc);
}

// Position and size are asked of the window each time, so they hold whoever moved it last.
float Win32Form::Left() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsX(r.left);
}
float Win32Form::Top() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsY(r.top);
}
float Win32Form::Width() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsX(r.right - r.left);
}
float Win32Form::Height() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsY(r.bottom - r.top);
}

void Win32Form::Move(float left, float top, float width, float height) {
  const int w = TwipsToPixelsX(width), h = TwipsToPixelsY(height);
  ::SetWindowPos(hwnd_, nullptr, TwipsToPixelsX(left), TwipsToPixelsY(top), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The surface has to cover the new size; a smaller size leaves it as it is.
  if (design_.persistentSurface) EnsureSurface(w, h);
}

void Win32Form::SetVisible(bool visible) {
  // Only the first showing centres the form; after that it keeps the place it was given. On a
  // screen 1920 pixels wide, a form of 400 starts at 760.
  if (visible && design_.centred && !centredOnce_) {
    centredOnce_ = true;
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

// Affects text printed from now on. Labels copied the colour when the form was made and do not
// follow it. A colour that cannot be used returns false and changes nothing.
bool Win32Form::SetForeColour(Colour colour) {
  return ToColorRef(colour, fore_);
}

void Win32Form::SetFontSize(float points) {
  if (points > 0) points_ = points;
}

void Win32Form::EnsureSurface(int width, int height) {
  // The surface only grows, each side by itself: 300 by 200 asked for 200 by 250 becomes 300 by
  // 250.
  if (width <= surfaceSize_.cx && height <= surfaceSize_.cy) return;
  const int w = std::max<int>(width, surfaceSize_.cx), h = std::max<int>(height, surfaceSize_.cy);
  HDC screen = GetDC(nullptr);
  if (surfaceDC_ == nullptr) surfaceDC_ = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HDC old = CreateCompatibleDC(surfaceDC_);
  HGDIOBJ previous = surfaceBitmap_ != nullptr ? SelectObject(old, surfaceBitmap_) : nullptr;
  HGDIOBJ replaced = SelectObject(surfaceDC_, bitmap);
  // Only the first bitmap replaced is the context's own; the destructor puts that one back.
  if (oldSurfaceBitmap_ == nullptr) oldSurfaceBitmap_ = replaced;
  RECT all{0, 0, w, h};
  // A new bitmap's pixels are undefined until they are filled.
  HBRUSH brush = CreateSolidBrush(back_);
  FillRect(surfaceDC_, &all, brush);
  DeleteObject(brush);
  if (surfaceBitmap_ != nullptr) {
    ::BitBlt(surfaceDC_, 0, 0, surfaceSize_.cx, surfaceSize_.cy, old, 0, 0, SRCCOPY);
    SelectObject(old, previous);
    DeleteObject(surfaceBitmap_);
  }
  DeleteDC(old);
  surfaceBitmap_ = bitmap;
  surfaceSize_ = {w, h};
}

// Clears the whole surface, including what lies beyond the window's edge, and sends the next Print
// back to the top left corner.
void Win32Form::Cls() {
  if (surfaceDC_ == nullptr) return;
  RECT all{0, 0, surfaceSize_.cx, surfaceSize_.cy};
  HBRUSH brush = CreateSolidBrush(back_);
  FillRect(surfaceDC_, &all, brush);
  DeleteObject(brush);
  current_ = {0, 0};
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Form::SetCurrentXY(float x, float y) {
  current_ = {TwipsToPixelsX(x), TwipsToPixelsY(y)};
}

void Win32Form::Print(const std::string& text) {
  if (surfaceDC_ == nullptr) return;
  const std::wstring line = Wide(text);
  RECT client;
  GetClientRect(hwnd_, &client);
  HFONT font =
      FittedFont(surfaceDC_, Font{}, points_ > 0 ? points_ : 9.0f, line, client.right - current_.x);
  HGDIOBJ old = SelectObject(surfaceDC_, font);
  SetBkMode(surfaceDC_, TRANSPARENT);
  SetTextColor(surfaceDC_, fore_);
  TextOutW(surfaceDC_, current_.x, current_.y, line.c_str(), static_cast<int>(line.size()));
  TEXTMETRICW metrics;
  // Read while the font is still selected, or the height would be that of another font.
  GetTextMetricsW(surfaceDC_, &metrics);
  current_ = {0, current_.y + metrics.tmHeight};
  SelectObject(surfaceDC_, old);
  DeleteObject(font);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// UpdateWindow paints at once, without waiting for the message loop, so progress shows even while
// the caller is busy.
void Win32Form::Refresh() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

// Copies the part s of a picture box's bitmap, stretched, onto the part d of the surface. Where s
// reaches past the picture, the target shrinks in proportion: 200 pixels asked of a picture 100
// wide, onto a target of 50, draw 25 pixels and leave 25 black.
void Win32Form::PaintPicture(int pictureBox, TwipRect d, TwipRect s) {
  Control* c = Find(pictureBox);
  if (c == nullptr || c->dc == nullptr || surfaceDC_ == nullptr) return;
  const double tx = platform_.TwipsPerPixelX(), ty = platform_.TwipsPerPixelY();
  const double dx = d.left / tx, dy = d.top / ty, dw = d.width / tx, dh = d.height / ty;
  const double sx = s.left / tx, sy = s.top / ty, sw = s.width / tx, sh = s.height / ty;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  RECT target{static_cast<LONG>(std::lround(dx)), static_cast<LONG>(std::lround(dy)),
              static_cast<LONG>(std::lround(dx + dw)), static_cast<LONG>(std::lround(dy + dh))};
  FillRect(surfaceDC_, &target, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Only the picture's own pixels are copied; the rest of the source reads as black.
  const double cw = std::min(sw, c->pictureSize.cx - sx), ch = std::min(sh, c->pictureSize.cy - sy);
  // A source that starts at or beyond the picture's edge has nothing to copy.
  if (cw <= 0 || ch <= 0) return;
  // HALFTONE averages pixels when shrinking instead of dropping some. Windows wants the brush
  // origin set after this mode is chosen.
  SetStretchBltMode(surfaceDC_, HALFTONE);
  SetBrushOrgEx(surfaceDC_, 0, 0, nullptr);
  ::StretchBlt(surfaceDC_, target.left, target.top, static_cast<int>(std::lround(dw * cw / sw)),
               static_cast<int>(std::lround(dh * ch / sh)), c->dc, static_cast<int>(sx),
               static_cast<int>(sy), static_cast<int>(std::lround(cw)),
               static_cast<int>(std::lround(ch)), SRCCOPY);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Form::SetCaption(int control, const std::string& text) {
  if (Control* c = Find(control)) {
    c->caption = Wide(text);
    InvalidateRect(hwnd_, &c->rect, FALSE);
  }
}

// Asks for no repaint, so the new colour shows when the label is next drawn; SetControlFontSize
// works the same way.
bool Win32Form::SetControlForeColour(int control, Colour colour) {
  Control* c = Find(control);
  return c != nullptr && ToColorRef(colour, c->colour);
}

void Win32Form::SetControlFontSize(int control, float points) {
  if (Control* c = Find(control); c != nullptr && points > 0) c->points = points;
}

void Win32Form::SetValue(int control, float value) {
  Control* c = Find(control);
  if (c == nullptr || c->window == nullptr) return;
  // The value is a percentage: 37.5 becomes step 3750. NaN and both infinities count as 0, so an
  // infinite value does not fill the bar.
  const float clamped = std::isfinite(value) ? std::clamp(value, 0.0f, 100.0f) : 0.0f;
  SendMessageW(c->window, PBM_SETPOS, static_cast<WPARAM>(std::lround(clamped * (kBarRange / 100))),
               0);
}

float Win32Form::ControlWidth(int control) {
  Control* c = Find(control);
  if (c == nullptr) return 0;
  // A picture box is as large as its picture plus 4 pixels, whatever the design says: a picture 96
  // pixels wide answers 100 pixels, in twips. The answer changes with each picture loaded.
  if (c->design.kind == ControlKind::kPictureBox) return PixelsToTwipsX(c->pictureSize.cx + 4);
  return PixelsToTwipsX(c->rect.right - c->rect.left);
}

float Win32Form::ControlHeight(int control) {
  Control* c = Find(control);
  if (c == nullptr) return 0;
  if (c->design.kind == ControlKind::kPictureBox) return PixelsToTwipsY(c->pictureSize.cy + 4);
  return PixelsToTwipsY(c->rect.bottom - c->rect.top);
}

// Takes over the bitmap in every case: it is either kept by the control or deleted here. On
// failure the control keeps the picture it had.
bool Win32Form::SetPicture(Control& control, HBITMAP bitmap) {
  if (bitmap == nullptr) return false;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  if (info.bmWidth <= 0 || info.bmWidth > kMaxSide || info.bmHeight <= 0 ||
      info.bmHeight > kMaxSide) {
    DeleteObject(bitmap);
    return false;
  }
  // The new bitmap goes into the context before the old one is deleted below, as a selected bitmap
  // cannot be deleted. Only the first selection returns the context's own bitmap, which the
  // destructor needs.
  if (control.dc == nullptr) {
    control.dc = CreateCompatibleDC(nullptr);
    control.oldBitmap = SelectObject(control.dc, bitmap);
  } else {
    SelectObject(control.dc, bitmap);
  }
  if (control.bitmap != nullptr) DeleteObject(control.bitmap);
  control.bitmap = bitmap;
  control.pictureSize = {info.bmWidth, info.bmHeight};
  return true;
}

bool Win32Form::LoadPicture(int pictureBox, const std::string& path) {
  Control* c = Find(pictureBox);
  if (c == nullptr) return false;
  // A file that cannot be read gives a null bitmap, which SetPicture refuses.
  auto* bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, Wide(path).c_str(), IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  return SetPicture(*c, bitmap);
}

void Win32Form::PopupMenu() {
  HMENU menu = CreatePopupMenu();
  for (const MenuItem& item : design_.menu) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (checked_[item.id] ? MF_CHECKED : MF_UNCHECKED),
                  static_cast<UINT_PTR>(item.id), Wide(item.caption).c_str());
    }
  }
  POINT at;
  GetCursorPos(&at);
  // The owner must be the foreground window, or the menu would not close when the user clicks away.
  ::SetForegroundWindow(hwnd_);
  // With these flags the choice comes back as the result and no command message is sent. 0 means
  // the menu was dismissed, so no item may have the id 0.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                    at.y, 0, hwnd_, nullptr);
  // Windows needs a further message to the owner after the menu closes, or the next menu may
  // vanish as soon as it opens.
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  // Messages went on being handled while the menu was open, so the program may have ended
  // meanwhile.
  if (chosen != 0 && !platform_.Ended()) events_.MenuClick(chosen);
}

// Runs a message loop of its own until the form is unloaded or the platform ends. The loop serves
// all windows of the thread, so other forms and timers go on working.
void Win32Form::ShowModal() {
  SetVisible(true);
  ::SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  modal_ = true;
  MSG msg;
  while (loaded_ && !platform_.Ended()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken WM_QUIT out of the queue, so it is posted again.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  modal_ = false;
}

void Win32Form::Unload() {
  if (!loaded_) return;
  // Set before the event, so that a handler which calls Unload again returns at once. The window
  // is only hidden here; the destructor destroys it.
  loaded_ = false;
  KillTimer(hwnd_, kTimerId);
  events_.Unload();
  ShowWindow(hwnd_, SW_HIDE);
  PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes a modal loop
}

// The font is fitted anew at each drawing, so changes of caption or size need no other
// bookkeeping.
void Win32Form::DrawLabel(HDC dc, const Control& c) {
  RECT r = c.rect;
  Font font = c.design.font;
  HFONT f = FittedFont(dc, font, c.points, c.caption, r.right - r.left);
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c.colour);
  // DT_NOPREFIX shows an ampersand as it is, and DT_NOCLIP lets text run past the box when even
  // the smallest size is too wide.
  DrawTextW(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &r,
            (c.design.alignRight ? DT_RIGHT : DT_LEFT) | DT_TOP | DT_SINGLELINE | DT_NOPREFIX |
                DT_NOCLIP);
  SelectObject(dc, old);
  DeleteObject(f);
}

void Win32Form::Paint() {
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as painted; without it, WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  // Everything is drawn into a buffer first, so labels never flicker over the surface.
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(buffer, bitmap);
  if (surfaceDC_ != nullptr) {
    ::BitBlt(buffer, 0, 0, client.right, client.bottom, surfaceDC_, 0, 0, SRCCOPY);
  } else {
    HBRUSH brush = CreateSolidBrush(back_);
    FillRect(buffer, &client, brush);
    DeleteObject(brush);
  }
  for (const auto& [id, c] : controls_) {
    // A frame draws its edge and no filling, so it does not cover the labels inside it, whichever
    // is drawn first.
    if (c.design.kind == ControlKind::kFrame) {
      RECT r = c.rect;
      DrawEdge(buffer, &r, EDGE_ETCHED, BF_RECT);
    } else if (c.design.kind == ControlKind::kLabel) {
      DrawLabel(buffer, c);
    }
  }
  ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(hwnd_, &ps);
}

// Returns 0 where there is only the form, so no control may have the id 0. Bars are not looked
// for, since they get their own messages.
int Win32Form::ControlAt(POINT p) const {
  int hit = 0;
  for (const auto& [id, c] : controls_) {
    // Labels lie inside the frame: the innermost control wins.
    if ((c.design.kind == ControlKind::kLabel || c.design.kind == ControlKind::kFrame) &&
        PtInRect(&c.rect, p)) {
      if (hit == 0 || c.design.kind == ControlKind::kLabel) hit = id;
    }
  }
  return hit;
}

void Win32Form::MouseDown(std::int16_t button, WPARAM, LPARAM lParam) {
  // These macros keep the sign, which matters for positions left of or above the client area.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  pressed_ = ControlAt(p);
  const Control* c = pressed_ != 0 ? &controls_.at(pressed_) : nullptr;
  // The event gets positions relative to the control pressed: (30, 40) in a label that starts at
  // (20, 30) is reported as (10, 10), in twips.
  const float x = PixelsToTwipsX(p.x - (c != nullptr ? c->rect.left : 0));
  const float y = PixelsToTwipsY(p.y - (c != nullptr ? c->rect.top : 0));
  events_.MouseDown(pressed_, button, ShiftState(), x, y);
}

void Win32Form::MouseUp(LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int released = ControlAt(p);
  // Forgotten before the event is raised, so one press gives at most one click. A click needs
  // press and release on the same control, with whichever button; the bare form gives none.
  const int pressed = pressed_;
  pressed_ = 0;
  if (pressed != 0 && released == pressed) events_.Click(pressed);
}

LRESULT Win32Form::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  // The number is known only at run time, so it cannot be a case below. The test for 0 matters
  // because WM_NULL is 0, and Unload and PopupMenu post it.
  if (message == platform_.TaskbarCreatedMessage() && message != 0) {
    platform_.TaskbarCreated();
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, since Paint covers the whole client area; erasing first
      // would flicker.
      return 1;
    case WM_TIMER:
      // A tick may still be waiting in the queue after KillTimer, hence the check that the form is
      // loaded.
      if (wParam == kTimerId && loaded_ && !platform_.Ended()) events_.Timer();
      return 0;
    case WM_LBUTTONDOWN:
      MouseDown(1, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      MouseDown(2, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      MouseDown(4, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseUp(lParam);
      return 0;
    case WM_MOUSEMOVE:
      // Also how the notification icon's messages arrive: the mouse message's number is the x.
      if (loaded_) {
        // For the notification icon, a left press (0x0201) arrives as x 513 and goes out as 7695
        // at 15 twips per pixel.
        events_.MouseMove(Buttons(wParam), ShiftState(), PixelsToTwipsX(GET_X_LPARAM(lParam)),
                          PixelsToTwipsY(GET_Y_LPARAM(lParam)));
      }
      return 0;
    case WM_KEYDOWN:
    // Keys pressed with Alt end here too, so Alt+F4 does not close the form by itself.
    case WM_SYSKEYDOWN:
      events_.KeyDown(static_cast<std::int16_t>(wParam), ShiftState());
      return 0;
    case WM_CLOSE:
      // The default handling would destroy the window, which must live as long as the form object.
      Unload();
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// Presses are reported in the bar's own coordinates and do not reach the bar. They leave pressed_
// alone, so a bar gives no Click. The position is worked out for every message but means something
// only for the mouse ones.
LRESULT Win32Form::BarMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(bar);
  const float x = PixelsToTwipsX(GET_X_LPARAM(lParam)), y = PixelsToTwipsY(GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
      events_.MouseDown(id, 1, ShiftState(), x, y);
      return 0;
    case WM_RBUTTONDOWN:
      events_.MouseDown(id, 2, ShiftState(), x, y);
      return 0;
    case WM_MBUTTONDOWN:
      events_.MouseDown(id, 4, ShiftState(), x, y);
      return 0;
    default:
      // Everything else, painting included, is left to the progress bar itself.
      return DefSubclassProc(bar, message, wParam, lParam);
  }
}

}  // namespace norvalume::platform::win32

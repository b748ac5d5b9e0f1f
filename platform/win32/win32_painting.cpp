// Drawing of a Win32 window: its surface, printed text, pictures and blits, labels and fonts.
#include "platform/win32/win32_window.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/forms/form_rules.h"
#include "platform/win32/win32_pictures.h"
#include "platform/win32/win32_platform.h"
#include "system/debug_log.h"
#include "system/win32/win32_text.h"

namespace norvalume::platform::win32 {
namespace {

// The face of the system's message font. cbSize must be set before the call, which checks it; if
// the call fails the zeroed struct yields an empty name.
std::wstring DefaultFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont.lfFaceName;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG Round(double value) {
  return static_cast<LONG>(std::lround(value));
}

void UseStretchMode(HDC dc, bool smooth) {
  // COLORONCOLOR keeps whole source pixels: nearest-pixel scaling.
  SetStretchBltMode(dc, smooth ? HALFTONE : COLORONCOLOR);
  // Windows requires the brush origin to be set again after HALFTONE is chosen, or the pattern may
  // be misaligned.
  if (smooth) SetBrushOrgEx(dc, 0, 0, nullptr);
}

}  // namespace

// A negative height asks CreateFontW for the character height without internal leading, which is
// what a point size means. 9 points at 96 dpi give 9 × 96 / 72 = 12, passed as -12; at 120 dpi it
// is -15. An empty face falls back to the system's message font.
FontHandle MakeFont(const Font& font, float points, UINT dpi) {
  const std::wstring face = font.face.empty() ? DefaultFace() : system::win32::Wide(font.face);
  return FontHandle(
      CreateFontW(-static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0)), 0, 0, 0,
                  font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE,
                  font.japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str()));
}

FontHandle FittedFont(HDC dc, const Font& font, float points, UINT dpi, const std::wstring& text,
                      int width) {
  // Measures the text in pixels at each size the rule tries. The trial font is declared before its
  // selection, so the DC gets its previous font back before the trial is deleted.
  const double fitted = forms::FittedPoints(points, width, [&](double size) {
    const FontHandle trial = MakeFont(font, static_cast<float>(size), dpi);
    const Selection selected(dc, trial.Get());
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return static_cast<double>(extent.cx);
  });
  return MakeFont(font, static_cast<float>(fitted), dpi);
}

// On a refused colour out is left as it was, so callers can pass a live field and keep its old
// value.
bool ToColorRef(Colour colour, COLORREF& out) {
  if (!forms::ToRgb(colour)) return false;
  out = static_cast<COLORREF>(colour);  // both are 0x00BBGGRR
  return true;
}

Bitmap BitmapFromBytes(const std::string& bytes) {
  // Both headers, 14 + 40 bytes, must be present before anything is read from them.
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' ||
      bytes[1] != 'M') {
    return {};
  }
  BITMAPFILEHEADER file;
  std::memcpy(&file, bytes.data(), sizeof file);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof file);
  // A negative biHeight marks a top-down bitmap, so the size check takes its absolute value.
  const LONG w = info->bmiHeader.biWidth, h = std::labs(info->bmiHeader.biHeight);
  if (!forms::IsAcceptableSkinSize(w, h)) return {};
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  const std::size_t stride =
      ((static_cast<std::size_t>(w) * info->bmiHeader.biBitCount + 31) / 32) * 4;
  // The offset is compared first, so the subtraction after it cannot wrap round.
  if (file.bfOffBits >= bytes.size() ||
      bytes.size() - file.bfOffBits < stride * static_cast<std::size_t>(h)) {
    return {};
  }
  // The temporary ScreenDC lives to the end of the full expression, so the DC is held throughout
  // the call and released after it.
  return Bitmap(CreateDIBitmap(ScreenDC().Get(), &info->bmiHeader, CBM_INIT,
                               bytes.data() + file.bfOffBits, info, DIB_RGB_COLORS));
}

// Takes ownership in every case: a refused bitmap is freed on return and the control keeps its
// earlier picture. The size is read before the move, which leaves bitmap empty.
bool Win32Window::SetPicture(Control& control, Bitmap bitmap, PictureOrigin origin) {
  if (!bitmap) return false;
  BITMAP info{};
  GetObjectW(bitmap.Get(), sizeof info, &info);
  if (!forms::IsAcceptableSkinSize(info.bmWidth, info.bmHeight)) return false;
  control.picture = std::make_unique<Canvas>(std::move(bitmap));
  control.smooth = forms::ScalesSmoothly(origin);
  return true;
}

bool Win32Window::LoadPicture(int pictureBox, const std::string& path) {
  Control* c = Find(pictureBox);
  if (c == nullptr) return false;
  // No skin file is this big; a bigger one is refused unread.
  constexpr std::size_t kLargestSkinFile = 64u << 20;
  std::string bytes;
  // On each failure here the picture already loaded stays in place, since only SetPicture replaces
  // it, and only once the new one is accepted.
  if (!ReadImageFile(path, kLargestSkinFile, bytes)) return false;
  Bitmap bitmap = PictureFromImageBytes(bytes);
  if (!bitmap) system::LogDebug("the skin " + path + " is no picture of a usable size");
  return SetPicture(*c, std::move(bitmap), PictureOrigin::kFile);
}

// Makes the surface at least this big and never shrinks it, growing each dimension separately: 300
// × 200 asked for 250 × 400 becomes 300 × 400. Growing frees the old canvas, so a DC taken from
// the surface earlier is no longer valid.
void Win32Window::EnsureSurface(int width, int height) {
  const SIZE now = surface_ ? surface_->Size() : SIZE{0, 0};
  if (width <= now.cx && height <= now.cy) return;
  auto bigger = std::make_unique<Canvas>(nullptr, std::max<int>(width, now.cx),
                                         std::max<int>(height, now.cy));
  // The fill comes before the copy, so that old drawing is kept and only the added area shows the
  // background colour.
  bigger->Fill(back_);
  if (surface_) ::BitBlt(bigger->DC(), 0, 0, now.cx, now.cy, surface_->DC(), 0, 0, SRCCOPY);
  surface_ = std::move(bigger);
}

// Applies to later Print calls; text already on the surface is pixels and keeps its colour. A
// refused colour leaves the current one.
bool Win32Window::SetTextColour(Colour colour) {
  return ToColorRef(colour, fore_);
}

// Zero and negative sizes are ignored, and the previous size stays.
void Win32Window::SetFontSize(float points) {
  if (points > 0) points_ = points;
}

void Win32Window::ClearSurface() {
  if (!surface_) return;
  surface_->Fill(back_);
  // Printing starts again at the top left after a clear.
  current_ = {0, 0};
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Window::SetTextPosition(float x, float y) {
  current_ = {ToPixels(x), ToPixels(y)};
}

void Win32Window::Describe(const std::string& name, const std::string& description) {
  // Both texts are stored before the events go out, as a listener may ask for them at once.
  accessible_->name = system::win32::Wide(name);
  accessible_->description = system::win32::Wide(description);
  SetWindowTextW(hwnd_, accessible_->name.c_str());  // also for tools that find it by its title
  // Screen readers listening for changes read the window again.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

// Draws one line into the surface at the current position, shrinking the font to fit the space up
// to the client's right edge. With a client 200 pixels wide and x at 20, the text has 180. Nothing
// is drawn or moved while there is no surface.
void Win32Window::Print(const std::string& text) {
  if (!surface_) return;
  HDC dc = surface_->DC();
  const std::wstring line = system::win32::Wide(text);
  RECT client;
  GetClientRect(hwnd_, &client);
  const FontHandle font =
      FittedFont(dc, Font{}, points_ > 0 ? points_ : 9.0f, dpi_, line, client.right - current_.x);
  const Selection selected(dc, font.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore_);
  TextOutW(dc, current_.x, current_.y, line.c_str(), static_cast<int>(line.size()));
  // Read while the fitted font is still selected, so the line advance follows the size really
  // used.
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  // The next line starts at the left edge, not at the x last set: after printing at (20, 10) with
  // a 15-pixel font the position is (0, 25).
  current_ = {0, current_.y + metrics.tmHeight};
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// UpdateWindow sends the paint message at once, past the queue, but only if some area is invalid,
// so the invalidation has to come first.
void Win32Window::RepaintNow() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void Win32Window::PaintPicture(int pictureBox, TwipRect d, TwipRect s) {
  Control* c = Find(pictureBox);
  if (c == nullptr || !c->picture || !surface_) return;
  // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and a width of 1500 becomes 100
  // pixels. The results stay fractional until they are drawn.
  const double tx = TwipsPerPixelAt(dpi_), ty = tx;
  const forms::PixelRect to{d.left / tx, d.top / ty, d.width / tx, d.height / ty};
  const forms::PixelRect from{s.left / tx, s.top / ty, s.width / tx, s.height / ty};
  // Empty or mirrored rectangles are turned away before the black fill touches the surface.
  if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) return;
  HDC dc = surface_->DC();
  // The right and bottom edges are rounded from the sums, so rectangles that adjoin in twips share
  // an edge in pixels.
  FillWith(dc, RECT{Round(to.x), Round(to.y), Round(to.x + to.width), Round(to.y + to.height)}, 0);
  // Only the picture's own pixels are copied; the rest of the source reads as black.
  const SIZE size = c->picture->Size();
  const auto copy = forms::ClipToPicture(to, from, size.cx, size.cy);
  if (!copy) return;
  UseStretchMode(dc, c->smooth);
  ::StretchBlt(dc, Round(copy->target.x), Round(copy->target.y), Round(copy->target.width),
               Round(copy->target.height), c->picture->DC(), Round(copy->source.x),
               Round(copy->source.y), Round(copy->source.width), Round(copy->source.height),
               SRCCOPY);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Takes pixels, unlike PaintPicture, and draws the same source area twice at the origin. The
// stretched copy goes over the plain one, which remains visible only where it reaches beyond the
// stretched size.
void Win32Window::CopyPicture(int pictureBox, int width, int height, int stretchedWidth,
                              int stretchedHeight) {
  Control* c = Find(pictureBox);
  if (c == nullptr || !c->picture || !surface_) return;
  ::BitBlt(surface_->DC(), 0, 0, width, height, c->picture->DC(), 0, 0, SRCCOPY);
  UseStretchMode(surface_->DC(), c->smooth);
  ::StretchBlt(surface_->DC(), 0, 0, stretchedWidth, stretchedHeight, c->picture->DC(), 0, 0, width,
               height, SRCCOPY);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Window::SetCaption(int control, const std::string& text) {
  if (Control* c = Find(control)) {
    c->caption = system::win32::Wide(text);
    InvalidateRect(hwnd_, &c->rect, FALSE);
    // A drawn label has no window of its own for a screen reader to find: the bar beside it
    // carries its text as its name (a progress control shows no text of its own).
    if (c->design.kind != ControlKind::kLabel) return;
    TellLabels();
    // Every control with accessible data takes this caption, so the label changed last gives the
    // name. One that already has it is skipped, which spares listeners an event without a change.
    for (auto& [id, bar] : controls_) {
      if (!bar.accessible || bar.accessible->name == c->caption) continue;
      bar.accessible->name = c->caption;
      // Also its window text: readers that go by the control's own text find it there.
      SetWindowTextW(bar.window, c->caption.c_str());
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, bar.window, OBJID_CLIENT, CHILDID_SELF);
    }
  }
}

// False for an unknown control as well as for a refused colour. No repaint is requested here; the
// colour is used when the label is next drawn.
bool Win32Window::SetControlTextColour(int control, Colour colour) {
  Control* c = Find(control);
  return c != nullptr && ToColorRef(colour, c->colour);
}

void Win32Window::SetControlFontSize(int control, float points) {
  if (Control* c = Find(control); c != nullptr && points > 0) c->points = points;
}

void Win32Window::SetBarValue(int control, float value) {
  Control* c = Find(control);
  if (c == nullptr || c->window == nullptr) return;
  // The spoken percentage is worked out from this rounded position and not from value, so it
  // agrees with what the bar was sent. It is stored before the event that prompts readers to fetch
  // it.
  const long position = std::lround(forms::BarFill(value) * (kBarRange / 100));
  SendMessageW(c->window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  // Its value, as the system's proxy says it (see MakeControl).
  c->accessible->value = std::to_wstring(position * 100 / kBarRange) + L"%";
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, c->window, OBJID_CLIENT, CHILDID_SELF);
}

// A picture box measures as its picture plus a border on both sides, whatever its own rectangle,
// and as 0 without a picture. Other controls use their rectangle.
float Win32Window::ControlWidth(int control) {
  Control* c = Find(control);
  if (c == nullptr) return 0;
  if (c->design.kind == ControlKind::kPictureBox)
    return c->picture ? ToTwips(c->picture->Size().cx + 2 * forms::kPictureBorder) : 0;
  return ToTwips(c->rect.right - c->rect.left);
}

float Win32Window::ControlHeight(int control) {
  Control* c = Find(control);
  if (c == nullptr) return 0;
  if (c->design.kind == ControlKind::kPictureBox)
    return c->picture ? ToTwips(c->picture->Size().cy + 2 * forms::kPictureBorder) : 0;
  return ToTwips(c->rect.bottom - c->rect.top);
}

// Draws straight into the given DC with the font shrunk to the label's width. DT_NOPREFIX shows an
// ampersand as it is instead of underlining the next letter.
void Win32Window::DrawLabel(HDC dc, const Control& c) const {
  RECT r = c.rect;
  const FontHandle font =
      FittedFont(dc, c.design.font, c.points, dpi_, c.caption, r.right - r.left);
  const Selection selected(dc, font.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c.colour);
  DrawTextW(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &r,
            (c.design.alignRight ? DT_RIGHT : DT_LEFT) | DT_TOP | DT_SINGLELINE | DT_NOPREFIX |
                DT_NOCLIP);
}

// BeginPaint and EndPaint must both run even if nothing is drawn: they mark the area as valid, and
// without them Windows would keep sending paint messages. The inner block ends the buffer's life
// before EndPaint gives back the DC it was modelled on.
void Win32Window::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  {
    // Everything is drawn into a buffer first, so labels never flicker over the surface.
    Canvas buffer(dc, client.right, client.bottom);
    if (surface_) {
      ::BitBlt(buffer.DC(), 0, 0, client.right, client.bottom, surface_->DC(), 0, 0, SRCCOPY);
    } else {
      buffer.Fill(back_);
    }
    // Frames and labels have no window that paints them, so they are drawn on the buffer here,
    // over the surface. Other kinds are passed over.
    for (const auto& [id, c] : controls_) {
      if (c.design.kind == ControlKind::kFrame) {
        RECT r = c.rect;
        DrawEdge(buffer.DC(), &r, EDGE_ETCHED, BF_RECT);
      } else if (c.design.kind == ControlKind::kLabel) {
        DrawLabel(buffer.DC(), c);
      }
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer.DC(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd_, &ps);
}

}  // namespace norvalume::platform::win32

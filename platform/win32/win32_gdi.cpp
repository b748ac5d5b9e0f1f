/*
 * Implements the pairing of a bitmap with a memory DC, and solid fills.
 */
#include "platform/win32/win32_gdi.h"

namespace norvalume::platform::win32 {

// The bitmap is made from the reference and not from dc_, because a new memory DC holds a
// monochrome bitmap and would yield another.
Canvas::Canvas(HDC like, int width, int height) {
  ScreenDC screen;
  HDC reference = like != nullptr ? like : screen.Get();
  bitmap_.Reset(CreateCompatibleBitmap(reference, width, height));
  dc_.Reset(CreateCompatibleDC(reference));
  // previous_ stays null if either creation failed, which tells the destructor to put nothing
  // back.
  if (bitmap_ && dc_) previous_ = SelectObject(dc_.Get(), bitmap_.Get());
  size_ = {width, height};
}

Canvas::Canvas(Bitmap bitmap) : bitmap_(std::move(bitmap)) {
  BITMAP info{};
  if (bitmap_) GetObjectW(bitmap_.Get(), sizeof info, &info);
  // Without a bitmap, info is still zeroed and the size is 0 × 0.
  size_ = {info.bmWidth, info.bmHeight};
  dc_.Reset(CreateCompatibleDC(nullptr));
  if (bitmap_ && dc_) previous_ = SelectObject(dc_.Get(), bitmap_.Get());
}

Canvas::~Canvas() {
  // The bitmap is put out of the DC before either is freed.
  if (previous_ != nullptr) SelectObject(dc_.Get(), previous_);
}

void Canvas::Fill(COLORREF colour) {
  FillWith(dc_.Get(), RECT{0, 0, size_.cx, size_.cy}, colour);
}

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
  const Brush brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.Get());
}

}  // namespace norvalume::platform::win32

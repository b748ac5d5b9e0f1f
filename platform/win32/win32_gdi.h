#pragma once
// Move-only owners of GDI and USER handles: each frees its handle exactly once, so that a leaked
// bitmap, font, brush, DC, icon or menu cannot be written.
#include <windows.h>

#include <utility>

namespace norvalume::platform::win32 {

template <typename Handle, typename Free>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  ~Owned() { Reset(); }
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Free{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct FreeGdiObject {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct FreeDC {
  void operator()(HDC h) const { DeleteDC(h); }
};
struct FreeIcon {
  void operator()(HICON h) const { DestroyIcon(h); }
};
struct FreeMenu {
  void operator()(HMENU h) const { DestroyMenu(h); }
};

using Bitmap = Owned<HBITMAP, FreeGdiObject>;
using FontHandle = Owned<HFONT, FreeGdiObject>;
using Brush = Owned<HBRUSH, FreeGdiObject>;
using MemoryDC = Owned<HDC, FreeDC>;
using IconHandle = Owned<HICON, FreeIcon>;
using MenuHandle = Owned<HMENU, FreeMenu>;

// The screen's DC for as long as it lives.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// An object selected into a DC for as long as it lives; the previous one is put back.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A bitmap in a memory DC of its own: something to draw into and blit from, in pixels.
class Canvas {
 public:
  // A new bitmap compatible with like (the screen when nullptr), width × height pixels.
  Canvas(HDC like, int width, int height);
  // Takes over a bitmap, such as a loaded picture.
  explicit Canvas(Bitmap bitmap);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC DC() const { return dc_.Get(); }
  SIZE Size() const { return size_; }
  // Fills all of it with colour.
  void Fill(COLORREF colour);

 private:
  Bitmap bitmap_;
  MemoryDC dc_;
  HGDIOBJ previous_ = nullptr;
  SIZE size_{};
};

// Fills rect of dc with colour.
void FillWith(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace norvalume::platform::win32

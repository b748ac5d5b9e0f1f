// Skin pictures from image files on Windows: each format the loader takes, and what it refuses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bitmap_file.h"
#include "picture_samples.h"
#include "platform/win32/win32_pictures.h"

namespace norvalume::platform::win32 {
namespace {

// Loads small sample pictures from bytes in memory and checks the pixels that come out. The two
// metafile samples are recorded on the spot by Metafile, while the others are ready-made bytes.
// Read then views a loaded bitmap's own memory without copying it, so the Bitmap must outlive the
// view. A failed load gives zero sizes and null bits, which is why the tests assert the width
// before they call At.
struct Pixels {
  int width = 0, height = 0;
  const std::uint32_t* bits = nullptr;  // top-down 0x00RRGGBB
  std::uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
};

// The bitmap's pixels, while it lives.
Pixels Read(const Bitmap& bitmap) {
  DIBSECTION section{};
  // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; for other bitmaps
  // it returns a smaller size, and there are no bits to point at.
  if (!bitmap || GetObjectW(bitmap.Get(), sizeof section, &section) != sizeof section) return {};
  return {section.dsBm.bmWidth, section.dsBm.bmHeight,
          static_cast<const std::uint32_t*>(section.dsBm.bmBits)};
}

// Near in every channel: JPEG and smoothing move colours a little.
bool Near(std::uint32_t a, std::uint32_t b) {
  // Blue, green and red are compared apart: a difference of 40 in one channel still passes, 41
  // fails.
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        40)
      return false;
  return true;
}

// A metafile of the red-and-blue picture, 4 × 2 pixels at 96 dpi: enhanced, or placeable.
std::string Metafile(bool enhanced) {
  const RECT red{0, 0, 2, 2}, blue{2, 0, 4, 2};
  const auto paint = [&](HDC dc) {
    HBRUSH r = CreateSolidBrush(RGB(255, 0, 0)), b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &red, r);
    FillRect(dc, &blue, b);
    DeleteObject(r);
    DeleteObject(b);
  };
  std::string bytes;
  if (enhanced) {
    // Whole-number division gives 105 × 52, so about 1.05 × 0.52 mm.
    const RECT frame{0, 0, 4 * 2540 / 96, 2 * 2540 / 96};  // 0.01 mm
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    // Records are in the screen's pixels, whose size in mm is the screen's own: map 4 × 2 units
    // onto the frame.
    const double across = GetDeviceCaps(dc, HORZRES) / (GetDeviceCaps(dc, HORZSIZE) * 100.0);
    const double down = GetDeviceCaps(dc, VERTRES) / (GetDeviceCaps(dc, VERTSIZE) * 100.0);
    // The mapping mode comes first, because the default mode ignores both extents.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 4, 2, nullptr);
    SetViewportExtEx(dc, static_cast<int>(std::lround(frame.right * across)),
                     static_cast<int>(std::lround(frame.bottom * down)), nullptr);
    paint(dc);
    HENHMETAFILE file = CloseEnhMetaFile(dc);
    // The first call, without a buffer, only returns the size; the second copies the bytes, after
    // which the metafile can go.
    bytes.resize(GetEnhMetaFileBits(file, 0, nullptr));
    GetEnhMetaFileBits(file, static_cast<UINT>(bytes.size()),
                       reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(file);
    return bytes;
  }
  HDC dc = CreateMetaFileW(nullptr);
  SetWindowExtEx(dc, 4, 2, nullptr);
  paint(dc);
  HMETAFILE file = CloseMetaFile(dc);
  std::string body(GetMetaFileBitsEx(file, 0, nullptr), '\0');
  GetMetaFileBitsEx(file, static_cast<UINT>(body.size()), body.data());
  DeleteMetaFile(file);
  // The placeable header: key, no handle, the bounds in units of 1/96 inch, reserved, checksum.
  const std::uint16_t header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 4, 2, 96, 0, 0};
  std::uint16_t checksum = 0;
  // XOR of the ten words before it, here 0x5777; together they make the 22-byte header that
  // precedes the metafile's own bytes.
  for (std::uint16_t word : header) checksum ^= word;
  bytes.assign(reinterpret_cast<const char*>(header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(&checksum), 2);
  return bytes + body;
}

class Win32Pictures : public ::testing::Test {
 protected:
  // Made afresh for each test and destroyed after its body, so it outlasts the bitmaps made there.
  ComApartment com;
};

TEST_F(Win32Pictures, EveryFormatOfASkin) {
  constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
  const struct {
    const char* format;
    std::string bytes;
  } cases[] = {
      {"BMP", testing::BitmapFile({kRed, kRed, kBlue, kBlue})},
      {"PNG", std::string(testing::kRedBluePng)},
      {"GIF", std::string(testing::kRedBlueGif)},
      {"JPEG", std::string(testing::kRedBlueJpeg)},
      {"ICO", std::string(testing::kRedBlueIcon)},
      {"EMF", Metafile(true)},
      {"WMF", Metafile(false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const Bitmap picture = PictureFromImageBytes(c.bytes);
    const Pixels p = Read(picture);
    ASSERT_EQ(p.width, 4);
    // The BMP sample is a single row of four pixels, the others have two rows.
    EXPECT_EQ(p.height, std::string(c.format) == "BMP" ? 1 : 2);
    EXPECT_TRUE(Near(p.At(0, 0), kRed)) << std::hex << p.At(0, 0);
    EXPECT_TRUE(Near(p.At(2, p.height - 1), kBlue)) << std::hex << p.At(2, p.height - 1);
  }
}

TEST_F(Win32Pictures, ClearPartsAreBlackAndNonPicturesAreRefused) {
  const Bitmap picture = PictureFromImageBytes(std::string(testing::kRedDotOnClearPng));
  const Pixels dot = Read(picture);
  ASSERT_EQ(dot.width, 4);
  EXPECT_EQ(dot.At(0, 0), 0xFF0000u);
  EXPECT_EQ(dot.At(1, 0), 0u);
  std::string huge = testing::BitmapFile({0, 0});
  const std::int32_t side = 100000;  // refused before anything is decoded
  // Width and height are the 32-bit fields at offsets 18 and 22 of a BMP file.
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  std::string hugeGif(testing::kRedBlueGif);
  // These are the high bytes of the little-endian width and height: 0x7F04 is 32516, 0x7F02 is
  // 32514.
  hugeGif[7] = hugeGif[9] = '\x7f';  // 32516 × 32514
  const std::string refused[] = {"", "not a picture", huge, hugeGif,
                                 std::string(testing::kRedBluePng.substr(0, 40))};
  for (const std::string& bytes : refused)
    EXPECT_FALSE(PictureFromImageBytes(bytes)) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace norvalume::platform::win32

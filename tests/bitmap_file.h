#pragma once
// A 24-bit bottom-up .bmp file of width × 1 pixels, for picture tests on either edition.
#include <cstdint>
#include <string>
#include <vector>

namespace norvalume::testing {

// The file's bytes; colours are 0x00RRGGBB, left to right.
inline std::string BitmapFile(const std::vector<std::uint32_t>& colours) {
  const auto width = static_cast<std::uint32_t>(colours.size());
  const std::uint32_t stride = (width * 3 + 3) & ~3u, offset = 14 + 40;
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bytes += "BM";
  put(offset + stride, 4);  // file size
  put(0, 4);
  put(offset, 4);
  put(40, 4);  // BITMAPINFOHEADER
  put(width, 4);
  put(1, 4);   // height
  put(1, 2);   // planes
  put(24, 2);  // bits per pixel
  put(0, 4);   // no compression
  put(stride, 4);
  put(2835, 4);  // 72 dpi
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (std::uint32_t c : colours) put(c, 3);  // blue, green, red
  bytes.append(stride - width * 3, '\0');
  return bytes;
}

}  // namespace norvalume::testing

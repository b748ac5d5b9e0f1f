// Writes the default skin (skin.bmp), the program icon (norvalume.ico) and the same icon for icon
// themes (icons/N.png at the sizes desktops ask for) into a folder. Usage: make_resources FOLDER
//
// The skin: a Windows bitmap of 122 × 35 pixels, 8 bits per pixel with 236 colour-table entries,
// uncompressed and bottom-up: a dark night-blue banner with a small radio dish on the left, a few
// stars, and a faint rule along its foot. The icon: 32 × 32 pixels in the 16 standard colours,
// a progress ring round a dish, transparent outside the ring. The theme icons draw the same design
// at each size in true colour, each pixel the mean of 4 × 4 samples, as compressed PNG.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/deflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
          static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

void BitmapInfoHeader(Bytes& b, int width, int height, int bits, int colours,
                      std::uint32_t imageSize) {
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, imageSize);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, static_cast<std::uint32_t>(colours));
  Put32(b, 0);
}

// The skin's colour table: 0 … 199 the banner's gradient, 200 … 235 dish and star tones.
constexpr int kColours = 236;
constexpr int kGradient = 200;
constexpr int kDishDim = 200, kDishLit = 215, kStar = 230, kRule = 225;

std::array<Rgb, kColours> SkinPalette() {
  std::array<Rgb, kColours> p{};
  for (int i = 0; i < kGradient; ++i)
    p[i] = Mix({2, 4, 12}, {18, 36, 78}, i / double(kGradient - 1));
  for (int i = 0; i < 15; ++i) p[kDishDim + i] = Mix({22, 52, 84}, {64, 150, 190}, i / 14.0);
  for (int i = 0; i < 10; ++i) p[kDishLit + i] = Mix({70, 170, 210}, {150, 230, 255}, i / 9.0);
  for (int i = 0; i < 5; ++i) p[kRule + i] = Mix({30, 80, 130}, {60, 140, 200}, i / 4.0);
  for (int i = 0; i < 6; ++i) p[kStar + i] = Mix({120, 130, 160}, {255, 255, 255}, i / 5.0);
  return p;
}

Bytes Skin() {
  constexpr int w = 122, h = 35, stride = 124;  // rows padded to four bytes
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h));
  const auto at = [&](int x, int y) -> std::uint8_t& {
    return px[static_cast<std::size_t>(y * w + x)];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Lighter at the top and towards the left, where the dish stands.
      const double t = 1.0 - (y / double(h - 1)) * 0.85 - (x / double(w - 1)) * 0.25;
      at(x, y) = static_cast<std::uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * (kGradient - 1)));
    }
  }
  // The dish: a bowl opening to the upper right on a short stand.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = x - 14.0, dy = y - 14.0;
      const double r = std::hypot(dx, dy);
      const double facing = (dx - dy) / (r + 1e-9);  // towards the upper right
      if (r >= 7.5 && r <= 9.2 && facing < -0.15)
        at(x, y) = static_cast<std::uint8_t>(kDishLit + std::min(9, int((9.2 - r) * 5)));
      if (r < 7.5 && facing < -0.55 && r > 4.0)
        at(x, y) = static_cast<std::uint8_t>(kDishDim + int(r));
    }
  }
  for (int i = 0; i < 6; ++i) at(14 + i, 14 - i) = kDishLit + 5;  // the feed arm
  at(20, 8) = at(21, 8) = at(20, 7) = kDishLit + 9;               // the feed
  for (int y = 22; y < 31; ++y) at(12 + (y - 22) / 3, y) = at(13 + (y - 22) / 3, y) = kDishDim + 8;
  for (int x = 6; x < 24; ++x) at(x, 31) = kDishDim + 6;
  // A few stars, placed by a small fixed generator so the skin is the same every time.
  std::uint32_t seed = 20261222;
  for (int i = 0; i < 22; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = 30 + int((seed >> 8) % 90u);
    seed = seed * 1103515245u + 12345u;
    const int y = 1 + int((seed >> 8) % 12u);
    at(x, y) = static_cast<std::uint8_t>(kStar + int((seed >> 20) % 6u));
  }
  for (int x = 0; x < w; ++x) at(x, h - 2) = static_cast<std::uint8_t>(kRule + (x * 5) / w);

  const auto palette = SkinPalette();
  const std::uint32_t offBits = 14 + 40 + kColours * 4, imageSize = stride * h;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offBits + imageSize);
  Put32(b, 0);
  Put32(b, offBits);
  BitmapInfoHeader(b, w, h, 8, kColours, imageSize);
  for (const Rgb& c : palette) {
    b.push_back(static_cast<std::uint8_t>(c.b));
    b.push_back(static_cast<std::uint8_t>(c.g));
    b.push_back(static_cast<std::uint8_t>(c.r));
    b.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) b.push_back(at(x, y));
    b.push_back(0);
    b.push_back(0);
  }
  return b;
}

// The 16 standard colours, in their usual order.
constexpr std::array<Rgb, 16> kStandard = {{{0, 0, 0},
                                            {128, 0, 0},
                                            {0, 128, 0},
                                            {128, 128, 0},
                                            {0, 0, 128},
                                            {128, 0, 128},
                                            {0, 128, 128},
                                            {192, 192, 192},
                                            {128, 128, 128},
                                            {255, 0, 0},
                                            {0, 255, 0},
                                            {255, 255, 0},
                                            {0, 0, 255},
                                            {255, 0, 255},
                                            {0, 255, 255},
                                            {255, 255, 255}}};

// The icon's colour (one of kStandard) at x, y in its 32 × 32 design, or -1 outside the ring.
int IconColourAt(double x, double y) {
  constexpr double kPi = 3.14159265358979323846;
  const double dx = x - 16, dy = y - 16, r = std::hypot(dx, dy);
  if (r > 15.5) return -1;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  if (cx == cy && cx >= 12 && cx <= 16) return 15;  // the feed arm
  if ((cx == 11 && cy == 11) || (cx == 11 && cy == 10) || (cx == 10 && cy == 11)) return 11;
  double angle = std::atan2(dx, -dy);  // clockwise from the top
  if (angle < 0) angle += 2 * kPi;
  if (r > 11.5) return angle < 2 * kPi * 0.63 ? 14 : 8;  // the progress ring: cyan done, grey to go
  if (r > 10.5) return 0;
  const double facing = (dx + dy) / (r + 1e-9);
  if (r > 5.5 && r < 7.5 && facing > 0.2) return 15;  // the dish's bowl
  if (r <= 5.5 && facing > 0.6) return 6;
  return 4;  // night blue
}

Bytes Icon() {
  constexpr int n = 32;
  std::array<std::array<int, n>, n> colour{};
  std::array<std::array<bool, n>, n> opaque{};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int c = IconColourAt(x + 0.5, y + 0.5);
      opaque[y][x] = c >= 0;
      colour[y][x] = std::max(c, 0);
    }
  }

  constexpr int xorStride = n / 2, andStride = 4;
  const std::uint32_t imageSize = xorStride * n + andStride * n;
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);  // an icon
  Put16(b, 1);  // one image
  b.push_back(n);
  b.push_back(n);
  b.push_back(16);
  b.push_back(0);
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 40 + 16 * 4 + imageSize);
  Put32(b, 6 + 16);
  BitmapInfoHeader(b, n, 2 * n, 4, 16, imageSize);
  for (const Rgb& c : kStandard) {
    b.push_back(static_cast<std::uint8_t>(c.b));
    b.push_back(static_cast<std::uint8_t>(c.g));
    b.push_back(static_cast<std::uint8_t>(c.r));
    b.push_back(0);
  }
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; x += 2) {
      b.push_back(static_cast<std::uint8_t>((colour[y][x] << 4) | colour[y][x + 1]));
    }
  }
  for (int y = n - 1; y >= 0; --y) {
    for (int byte = 0; byte < andStride; ++byte) {
      std::uint8_t mask = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (!opaque[y][byte * 8 + bit]) mask = static_cast<std::uint8_t>(mask | (0x80 >> bit));
      }
      b.push_back(mask);
    }
  }
  return b;
}

void PutBig32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc32(png, start));
}

// One row under PNG filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth), with its type first.
Bytes FilteredRow(int type, const std::uint8_t* row, const std::uint8_t* above, int width) {
  Bytes out = {static_cast<std::uint8_t>(type)};
  for (int i = 0; i < width; ++i) {
    const int a = i >= 4 ? row[i - 4] : 0, b = above != nullptr ? above[i] : 0;
    const int c = i >= 4 && above != nullptr ? above[i - 4] : 0;
    int predicted = 0;
    if (type == 1) predicted = a;
    if (type == 2) predicted = b;
    if (type == 3) predicted = (a + b) / 2;
    if (type == 4) {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
  }
  return out;
}

// A PNG of n × n RGBA pixels (rows top to bottom), compressed: each row under the filter whose
// bytes, taken as signed, sum smallest (the usual heuristic), then deflated.
Bytes Png(int n, const Bytes& rgba) {
  Bytes raw;
  for (int y = 0; y < n; ++y) {
    const std::uint8_t* row = rgba.data() + y * n * 4;
    Bytes best;
    long bestCost = 0;
    for (int type = 0; type <= 4; ++type) {
      Bytes filtered = FilteredRow(type, row, y > 0 ? row - n * 4 : nullptr, n * 4);
      long cost = 0;
      for (std::size_t i = 1; i < filtered.size(); ++i)
        cost += std::abs(static_cast<std::int8_t>(filtered[i]));
      if (best.empty() || cost < bestCost) {
        best = std::move(filtered);
        bestCost = cost;
      }
    }
    raw.insert(raw.end(), best.begin(), best.end());
  }
  Bytes zlib = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const Bytes deflated = norvalume::resources::Deflate(raw);
  zlib.insert(zlib.end(), deflated.begin(), deflated.end());
  PutBig32(zlib, (b << 16) | a);
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(n));
  PutBig32(header, static_cast<std::uint32_t>(n));
  header.insert(header.end(),
                {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  return png;
}

// The icon drawn at n × n pixels for an icon theme.
Bytes ThemeIcon(int n) {
  constexpr int kSamples = 4;
  Bytes rgba;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double ux = (x + (sx + 0.5) / kSamples) * 32.0 / n;
          const double uy = (y + (sy + 0.5) / kSamples) * 32.0 / n;
          const int c = IconColourAt(ux, uy);
          if (c < 0) continue;
          r += kStandard[c].r, g += kStandard[c].g, b += kStandard[c].b, covered += 1;
        }
      }
      const auto channel = [&](double sum) {
        return static_cast<std::uint8_t>(covered > 0 ? std::lround(sum / covered) : 0);
      };
      rgba.insert(rgba.end(),
                  {channel(r), channel(g), channel(b),
                   static_cast<std::uint8_t>(std::lround(255 * covered / (kSamples * kSamples)))});
    }
  }
  return Png(n, rgba);
}

bool Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder + "/icons", error);
  bool ok = Write(folder + "/skin.bmp", Skin()) && Write(folder + "/norvalume.ico", Icon());
  for (const int size : kThemeIconSizes)
    ok = ok && Write(folder + "/icons/" + std::to_string(size) + ".png", ThemeIcon(size));
  return ok ? 0 : 1;
}

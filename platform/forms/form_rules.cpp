/*
 * The arithmetic behind drawing forms, worked on plain values without a window or a drawing
 * library: units, font size, colours, picture sizes, clipping, centring and the length of tips.
 * The functions keep no state and can be called in any order. Those that may have no usable
 * result, ToRgb and ClipToPicture, return an empty optional. DeclaresAcceptableSkinSize reads the
 * sides out of a picture's first bytes through Number and leaves the verdict to
 * IsAcceptableSkinSize.
 */
#include "platform/forms/form_rules.h"

#include <algorithm>
#include <cmath>

namespace norvalume::platform::forms {

// Halves round away from zero: at 15 twips a pixel, 22.5 gives 2 and -22.5 gives -2. twipsPerPixel
// must not be 0.
int ToPixels(double twips, double twipsPerPixel) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

float ToTwips(double pixels, double twipsPerPixel) {
  return static_cast<float>(pixels * twipsPerPixel);
}

double FittedPoints(double points, double width, const std::function<double(double)>& widthAt) {
  constexpr double kSmallest = 5.0;
  // Goes down a quarter point at a time and measures anew at each size. At the smallest size it
  // stops, even if the text is still too wide; 5.1 steps to 5.0, not 4.85. A size already at or
  // below that, or a width of 0 or less, leaves points as given.
  while (width > 0 && points > kSmallest && widthAt(points) > width)
    points = std::max(kSmallest, points - 0.25);
  return points;
}

std::optional<Rgb> ToRgb(Colour colour) {
  if (colour < 0 || colour > 0xFFFFFF) return std::nullopt;
  // The lowest byte comes first: 0x102030 gives 0x30, 0x20, 0x10.
  return Rgb{colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

float BarFill(float value) {
  // NaN needs its own test: each comparison in clamp is false for it, so it would not be brought
  // into the range.
  return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f);
}

bool IsAcceptableSkinSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kLargestSkinSide && height <= kLargestSkinSide;
}

namespace {

// The caller makes sure that b reaches to at + size; size is at most 4. The highest byte is taken
// first: 2C 01 read little-endian gives 300. Without the unsigned cast, a byte from 0x80 on could
// be widened as a negative number and spoil the bits above it.
std::uint32_t Number(std::string_view b, std::size_t at, int size, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    const int byte = bigEndian ? i : size - 1 - i;
    value = (value << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(byte)]);
  }
  return value;
}

}  // namespace

bool DeclaresAcceptableSkinSize(std::string_view b) {
  const auto little = [&](std::size_t at, int size) { return Number(b, at, size, false); };
  if (b.starts_with("BM") && b.size() >= 26) {
    // A bitmap header of 12 bytes holds its sides as two bytes each; the longer ones hold four,
    // signed, where a negative height means rows stored from the top down.
    if (little(14, 4) == 12) return IsAcceptableSkinSize(little(18, 2), little(20, 2));
    const auto height = static_cast<std::int32_t>(little(22, 4));
    // Widened before the sign is turned, since the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    return IsAcceptableSkinSize(static_cast<std::int32_t>(little(18, 4)),
                                height < 0 ? -static_cast<std::int64_t>(height) : height);
  }
  if ((b.starts_with("GIF87a") || b.starts_with("GIF89a")) && b.size() >= 10)
    return IsAcceptableSkinSize(little(6, 2), little(8, 2));
  // The signature, then IHDR first: its length, its type, the width and height big-endian.
  if (b.starts_with("\x89PNG\r\n\x1a\n") && b.size() >= 24 && b.substr(12, 4) == "IHDR")
    return IsAcceptableSkinSize(Number(b, 16, 4, true), Number(b, 20, 4, true));
  // Another format, or a text too short to hold its sides, passes: only sides that were read can
  // refuse a picture.
  return true;
}

// Cuts source to the picture and target in the same proportion. A source from -2, 10 wide, drawn
// on a target from 0, 20 wide, has a scale of 2: pixels 0 to 8 are copied to 4 to 20, and the
// first 4 stay undrawn.
std::optional<PictureCopy> ClipToPicture(PixelRect target, PixelRect source, double pictureWidth,
                                         double pictureHeight) {
  // Also keeps the scales below from dividing by zero.
  if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0)
    return std::nullopt;
  const double left = std::max(source.x, 0.0), top = std::max(source.y, 0.0);
  const double right = std::min(source.x + source.width, pictureWidth);
  const double bottom = std::min(source.y + source.height, pictureHeight);
  if (right <= left || bottom <= top) return std::nullopt;
  const double sx = target.width / source.width, sy = target.height / source.height;
  // Ends kept inside target: for a source narrower than its coordinates' precision, the rounded
  // sum above can reach past it.
  const double targetLeft = target.x + (left - source.x) * sx;
  const double targetTop = target.y + (top - source.y) * sy;
  const double targetRight = std::min(target.x + (right - source.x) * sx, target.x + target.width);
  const double targetBottom =
      std::min(target.y + (bottom - source.y) * sy, target.y + target.height);
  // A sliver of source can round to nothing in the target although it passed the test above.
  if (targetRight <= targetLeft || targetBottom <= targetTop) return std::nullopt;
  return PictureCopy{{left, top, right - left, bottom - top},
                     {targetLeft, targetTop, targetRight - targetLeft, targetBottom - targetTop}};
}

PixelPoint CentredOrigin(int areaLeft, int areaTop, int areaWidth, int areaHeight, int width,
                         int height) {
  // Something larger than the area overhangs it on both sides: 200 in 100 starts 50 before it. An
  // odd rest is cut towards zero, so 51 gives 25.
  return {areaLeft + (areaWidth - width) / 2, areaTop + (areaHeight - height) / 2};
}

namespace {

// The first characters of text (not bytes).
std::string FirstCharacters(std::string_view text, std::size_t characters) {
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  std::size_t end = 0;
  for (std::size_t n = 0; end < text.size() && n < characters; ++n) {
    // Steps over the first byte whatever it is, so the loop moves on even at a stray continuation
    // byte; the UTF-8 bytes that follow it are then taken along, so the cut never splits a
    // character.
    ++end;
    while (end < text.size() && continuation(text[end])) ++end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

std::string TipText(const std::string& text) {
  return FirstCharacters(text, 63);
}

// The first line is cut as TipText does, then at most 15 more at 120 characters each; an empty
// line among them counts too, and later ones are dropped.
std::string LongTipText(const std::string& text) {
  std::string_view rest(text);
  const std::size_t firstEnd = rest.find('\n');
  std::string tip = TipText(std::string(rest.substr(0, firstEnd)));
  if (firstEnd == std::string_view::npos) return tip;
  rest.remove_prefix(firstEnd + 1);
  for (int lines = 0; lines < 15 && !rest.empty(); ++lines) {
    const std::size_t end = rest.find('\n');
    tip += '\n';
    tip += FirstCharacters(rest.substr(0, end), 120);
    // A line break at the very end leaves rest empty and ends the loop, so "a\nb\n" gives no empty
    // last line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return tip;
}

}  // namespace norvalume::platform::forms

#pragma once
// Rules of the forms that both window-system editions follow, so that they lay out, fit, clip and
// colour alike: units, caption fitting, colours, the bar, picture boxes, centring, the menu and
// tips.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace norvalume::platform::forms {

// Twips to whole pixels, to the nearest (a half away from zero); and pixels to twips.
int ToPixels(double twips, double twipsPerPixel);
float ToTwips(double pixels, double twipsPerPixel);

// The largest size, in steps of a quarter point down to 5 points, at which widthAt(size) fits width
// pixels: a caption is made smaller, never cut. points itself when it fits or width is 0 or less.
double FittedPoints(double points, double width, const std::function<double(double)>& widthAt);

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
// The colour's parts; nullopt for a value outside 0 … 0xFFFFFF.
std::optional<Rgb> ToRgb(Colour colour);

// The share of the bar lit, 0 … 100: out-of-range values stop at the ends, NaN shows empty.
float BarFill(float value);

// A picture box is its picture with a border this wide on every side, in pixels.
inline constexpr int kPictureBorder = 2;
// A skin side beyond this many pixels is refused before the picture is decoded.
inline constexpr int kLargestSkinSide = 8192;
bool IsAcceptableSkinSize(std::int64_t width, std::int64_t height);
// False when the picture's header (BMP, GIF or PNG) declares a size no skin has, so that it is
// refused before anything is decoded; true for other bytes, checked once their decoder has the
// size.
bool DeclaresAcceptableSkinSize(std::string_view picture);

// Where a picture came from decides how it scales: the program's own skin, drawn edge to edge,
// by nearest pixel, so that it stays crisp at 2× and beyond; a picture file the user chose
// (mostly photos) smoothly.
enum class PictureOrigin { kProgram, kFile };
inline constexpr bool ScalesSmoothly(PictureOrigin origin) {
  return origin == PictureOrigin::kFile;
}

struct PixelRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};
// Where part of a picture lands when source (picture pixels) is scaled onto target (surface
// pixels): the piece of source inside the picture, and its place in target. The rest of target
// reads as black. nullopt when nothing of the picture is inside source, or either is empty.
struct PictureCopy {
  PixelRect source;
  PixelRect target;
};
std::optional<PictureCopy> ClipToPicture(PixelRect target, PixelRect source, double pictureWidth,
                                         double pictureHeight);

// Top-left corner of a width × height window centred in the screen area.
struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
PixelPoint CentredOrigin(int areaLeft, int areaTop, int areaWidth, int areaHeight, int width,
                         int height);

// What a notification-area tip shows of text: its first 63 characters (not bytes).
std::string TipText(const std::string& text);
// The same for a panel that shows long tips (a StatusNotifierItem's, Qt's): the first line by
// that rule, then up to 15 more lines (one a task or a host), each of at most 120 characters.
std::string LongTipText(const std::string& text);

}  // namespace norvalume::platform::forms

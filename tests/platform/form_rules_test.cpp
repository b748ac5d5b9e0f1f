// The forms rules both editions share, each as a table.
#include "platform/forms/form_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace norvalume::platform::forms {
namespace {

// Pixels are twips over twips per pixel, rounded to the nearest with halves away from zero: 7.5 /
// 15 gives 1, -7.5 / 15 gives -1, and 2250 / 12 = 187.5 gives 188.
TEST(FormRules, TwipsAndPixels) {
  const struct {
    double twips, twipsPerPixel;
    int pixels;
  } cases[] = {
      {2250, 15, 150},  {710, 15, 47},   {4740, 15, 316},
      {7, 15, 0},       {7.5, 15, 1},    {-15, 15, -1},
      {-7.5, 15, -1},   {2250, 12, 188}, {2250, 1440.0 / 110, 172},
      {2250, 7.5, 300},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToPixels(c.twips, c.twipsPerPixel), c.pixels) << c.twips << " at " << c.twipsPerPixel;
  EXPECT_EQ(ToTwips(150, 15), 2250);
  // The way back doesn't restore what rounding took: 710 twips became 47 pixels, and 47 * 15 is
  // 705.
  EXPECT_EQ(ToTwips(47, 15), 705);
  EXPECT_FLOAT_EQ(ToTwips(172, 1440.0 / 110), 2251.6364f);
}

TEST(FormRules, CaptionsShrinkInQuarterPointsDownToFive) {
  // Text is 10 wide per point, so 9 points need 90. A width of 89 takes 8.75 (87.5 wide), 61 takes
  // 6 because 6.25 would need 62.5, and 10 stops at 5 though that needs 50. A width of zero or
  // less leaves the size alone.
  const auto tenPerPoint = [](double points) { return points * 10; };
  const struct {
    double width, points;
  } cases[] = {{100, 9}, {90, 9}, {89, 8.75}, {60, 6}, {61, 6}, {10, 5}, {0, 9}, {-5, 9}};
  for (const auto& c : cases) EXPECT_EQ(FittedPoints(9, c.width, tenPerPoint), c.points) << c.width;
}

TEST(FormRules, ColoursBarAndSkinSizes) {
  EXPECT_EQ(ToRgb(65535), (Rgb{255, 255, 0}));
  // The low byte is red and the third is blue, so 0x56 comes first. One past 0xFFFFFF is no
  // colour.
  EXPECT_EQ(ToRgb(0x123456), (Rgb{0x56, 0x34, 0x12}));
  EXPECT_EQ(ToRgb(16777215), (Rgb{255, 255, 255}));
  EXPECT_EQ(ToRgb(16777216), std::nullopt);
  EXPECT_EQ(ToRgb(-1), std::nullopt);

  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value, fill;
  } bars[] = {{-5, 0}, {0, 0}, {12.3456f, 12.3456f}, {100, 100}, {250, 100}, {inf, 100}, {-inf, 0}};
  for (const auto& b : bars) EXPECT_EQ(BarFill(b.value), b.fill) << b.value;
  // NaN compares false with every number, so a clamp to 0..100 may let it through; it must give an
  // empty bar.
  EXPECT_EQ(BarFill(std::nanf("")), 0);

  EXPECT_TRUE(IsAcceptableSkinSize(122, 35));
  EXPECT_TRUE(IsAcceptableSkinSize(8192, 8192));
  EXPECT_FALSE(IsAcceptableSkinSize(8193, 1));
  EXPECT_FALSE(IsAcceptableSkinSize(0, 5));
  // Each side is judged, not the area: -1 * -1 is a positive 1, and 100000 * 100000 overflows 32
  // bits.
  EXPECT_FALSE(IsAcceptableSkinSize(-1, -1));
  EXPECT_FALSE(IsAcceptableSkinSize(100000, 100000));
}

// The size a picture's header declares, read before any decoder runs (a 10000 × 10000 PNG once
// took 416 MB to refuse).
TEST(FormRules, DeclaredSkinSize) {
  const auto png = [](std::uint32_t w, std::uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal starts with NUL bytes, which would otherwise end it
    // at once. Width and height then follow with the highest byte first, as PNG stores them.
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (const std::uint32_t v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    return b + std::string("\x08\x06\0\0\0", 5);
  };
  const auto bmp = [](std::int32_t w, std::int32_t h) {
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M', b[14] = 40;
    std::memcpy(b.data() + 18, &w, 4);
    std::memcpy(b.data() + 22, &h, 4);
    return b;
  };
  const struct {
    std::string bytes;
    // Also true for what can't be judged from the header. The cut PNG keeps 20 bytes, which end
    // after the width at offsets 16 to 19, before any height.
    bool acceptable;
  } cases[] = {
      {png(122, 35), true},
      {png(8192, 8192), true},
      {png(10000, 10000), false},
      {png(8193, 1), false},
      {png(0x80000000u, 1), false},
      {png(0, 35), false},
      {bmp(122, -35), true},  // top-down
      {bmp(100000, 5), false},
      {std::string("GIF89a\x7a\0\x23\0", 10), true},
      {std::string("GIF89a\xff\x7f\x01\0", 10), false},
      {png(10000, 10000).substr(0, 20), true},  // too short to tell: the decoder decides
      {"not a picture", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeclaresAcceptableSkinSize(c.bytes), c.acceptable) << c.bytes.size() << " bytes";
}

TEST(FormRules, PictureClip) {
  const struct {
    PixelRect target, source;
    double pictureWidth, pictureHeight;
    std::optional<PixelRect> clippedSource, clippedTarget;
  } cases[] = {
      // The whole picture, scaled.
      {{0, 0, 252, 78}, {0, 0, 126, 39}, 126, 39, {{0, 0, 126, 39}}, {{0, 0, 252, 78}}},
      // The box's border runs past the picture: that strip stays black.
      {{0, 0, 400, 78}, {0, 0, 200, 39}, 100, 39, {{0, 0, 100, 39}}, {{0, 0, 200, 78}}},
      // A source starting left of the picture.
      {{0, 0, 40, 20}, {-10, 0, 20, 10}, 100, 100, {{0, 0, 10, 10}}, {{20, 0, 20, 20}}},
      // Nothing of the picture, or nothing to draw into.
      {{0, 0, 10, 10}, {200, 0, 10, 10}, 100, 100, std::nullopt, std::nullopt},
      {{0, 0, 0, 10}, {0, 0, 10, 10}, 100, 100, std::nullopt, std::nullopt},
      {{0, 0, 10, 10}, {0, 0, 10, 0}, 100, 100, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // What is cut from the source is cut from the target at the same scale. With a source 20 wide
    // drawn 40 wide, the 10 left of the picture take 20 off the target's left.
    const auto copy = ClipToPicture(c.target, c.source, c.pictureWidth, c.pictureHeight);
    ASSERT_EQ(copy.has_value(), c.clippedSource.has_value()) << c.source.x << "," << c.source.width;
    if (!copy) continue;
    EXPECT_EQ(copy->source, *c.clippedSource);
    EXPECT_EQ(copy->target, *c.clippedTarget);
  }
  // A source narrower than its coordinates' precision (found by fuzzing): the copy still lands
  // inside its target.
  const PixelRect target{-14453.12, -31201.07, 54117.64, 54117.64};
  // Doubles near 4117 lie about 9e-13 apart, close to the source's whole width of 1.4e-12. One
  // such step, scaled up to the target, is some 35000 pixels, so rounding alone could push the
  // copy past the edge.
  const auto thin = ClipToPicture(
      target, {4117.6470462232828, -49999.9, 1.3931997916438732e-12, 99727.3}, 5941, 4231);
  ASSERT_TRUE(thin.has_value());
  EXPECT_LE(thin->target.x + thin->target.width, target.x + target.width);
}

TEST(FormRules, CentringAndTips) {
  // Half of the spare room, rounded down: (1024 - 297) / 2 = 363.5 gives 363. The area's own
  // origin is added, so 1920 + 491.5 gives 2411.
  EXPECT_EQ(CentredOrigin(0, 0, 1024, 768, 297, 114), (PixelPoint{363, 327}));
  EXPECT_EQ(CentredOrigin(1920, 0, 1280, 1024, 297, 114), (PixelPoint{2411, 455}));

  const struct {
    std::string text, shown;
  } tips[] = {
      {"Norvalume", "Norvalume"},
      {"Norvalume" + std::string(54, 'x'), "Norvalume" + std::string(54, 'x')},  // 63: all of it
      {"Norvalume" + std::string(80, 'x'), "Norvalume" + std::string(54, 'x')},
      // Characters, not bytes: "é" takes two bytes and counts once.
      {"é" + std::string(100, 'x'), "é" + std::string(62, 'x')},
      {"", ""},
  };
  for (const auto& t : tips) EXPECT_EQ(TipText(t.text), t.shown) << t.text;

  // Long tips: the first line as ever, then a line a task or host.
  EXPECT_EQ(LongTipText("Norvalume" + std::string(80, 'x')), "Norvalume" + std::string(54, 'x'));
  std::string many = "Norvalume" + std::string(80, 'x');
  for (int i = 0; i < 20; ++i) many += "\nline " + std::to_string(i) + std::string(200, 'y');
  const std::string shown = LongTipText(many);
  // Of the 21 lines put in, 16 come out, with 15 breaks between them.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 15);
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "Norvalume" + std::string(54, 'x'));
  EXPECT_EQ(shown.substr(64, 121), "line 0" + std::string(114, 'y') + "\n");
}

}  // namespace
}  // namespace norvalume::platform::forms

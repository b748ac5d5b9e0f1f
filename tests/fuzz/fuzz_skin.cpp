// Skin pictures from arbitrary bytes, through our own code: the header check that refuses a size
// no skin has before anything is decoded, the format told by the first bytes and the size rule of
// the window's reader, and the clipping of a copy to the picture, whose result must lie inside
// both the picture and the target. Qt's own decoders, not instrumented, see only small pictures.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/forms/form_rules.h"
#include "platform/qt/qt_surface.h"

namespace {

using norvalume::platform::forms::PixelRect;

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  constexpr double kSlack = 1e-6;
  const double scale = 1 + std::abs(outer.x) + std::abs(outer.y) + outer.width + outer.height;
  const double e = kSlack * scale;
  return inner.width > 0 && inner.height > 0 && inner.x >= outer.x - e && inner.y >= outer.y - e &&
         inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace forms = norvalume::platform::forms;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool acceptable = forms::DeclaresAcceptableSkinSize(bytes);

  // The copy's rectangles from the input's last bytes (the header stays at the front).
  FuzzedDataProvider numbers(data, size);
  const auto finite = [&numbers](double low, double high) {
    return numbers.ConsumeFloatingPointInRange<double>(low, high);
  };
  const PixelRect target{finite(-5e4, 5e4), finite(-5e4, 5e4), finite(0, 1e5), finite(0, 1e5)};
  const PixelRect source{finite(-5e4, 5e4), finite(-5e4, 5e4), finite(0, 1e5), finite(0, 1e5)};
  const double width = numbers.ConsumeIntegralInRange<int>(0, forms::kLargestSkinSide);
  const double height = numbers.ConsumeIntegralInRange<int>(0, forms::kLargestSkinSide);
  if (const auto copy = forms::ClipToPicture(target, source, width, height)) {
    if (!Inside(copy->source, PixelRect{0, 0, width, height}) || !Inside(copy->source, source) ||
        !Inside(copy->target, target))
      std::abort();
  }

  // Refused by its header, the Windows edition decodes nothing. Qt's decoders read the header
  // their own way, and are not ours: small pictures only.
  if (!acceptable || size > 64 * 1024) return 0;
  const QImage image = norvalume::platform::qt::PictureFromBytes(
      QByteArray(bytes.data(), static_cast<qsizetype>(size)));
  if (!image.isNull() && !forms::IsAcceptableSkinSize(image.width(), image.height())) std::abort();
  return 0;
}

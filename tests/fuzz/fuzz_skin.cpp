// Skin pictures from arbitrary bytes, and the copies the window makes of them.
#include <QByteArray>
#include <QImage>

#include <cstdint>

#include "platform/qt/qt_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using norvalume::platform::qt::Picture;
  const QImage image = norvalume::platform::qt::PictureFromBytes(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (image.isNull()) return 0;
  QImage surface(150, 47, QImage::Format_RGB32);
  surface.fill(Qt::black);
  const double w = image.width() + 4, h = image.height() + 4;
  // Both ways of scaling: the program's own skin by nearest pixel, a file's smoothly.
  norvalume::platform::qt::Blit(surface, QRectF(0, 0, 153.3, 50), Picture{image, false},
                                QRectF(0, 0, w, h));
  norvalume::platform::qt::Blit(surface, QRectF(0, 0, 2300, 750), Picture{image, true},
                                QRectF(0, 0, w * 15, h * 15));
  return 0;
}

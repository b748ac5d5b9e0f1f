// Skin pictures from arbitrary bytes, and the copies the window makes of them.
#include <QByteArray>
#include <QImage>

#include <cstdint>

#include "platform/qt/qt_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage picture = norvalume::platform::qt::PictureFromBytes(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (picture.isNull()) return 0;
  QImage surface(150, 47, QImage::Format_RGB32);
  surface.fill(Qt::black);
  const double w = picture.width() + 4, h = picture.height() + 4;
  norvalume::platform::qt::Blit(surface, QRectF(0, 0, 153.3, 50), picture, QRectF(0, 0, w, h));
  norvalume::platform::qt::Blit(surface, QRectF(0, 0, 2300, 750), picture,
                                QRectF(0, 0, w * 15, h * 15));
  return 0;
}

#include "platform/qt/qt_surface.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QPainter>

namespace norvalume::platform::qt {
namespace {

constexpr int kMaxSide = 8192;  // far beyond any skin; a header claiming more is refused unread

QImage Read(QImageReader& reader) {
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void Blit(QImage& destination, const QRectF& to, const QImage& source, const QRectF& from) {
  if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0) return;
  QPainter painter(&destination);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillRect(to, Qt::black);
  const QRectF clipped = from.intersected(QRectF(QPointF(0, 0), QSizeF(source.size())));
  if (clipped.isEmpty()) return;
  const double sx = to.width() / from.width(), sy = to.height() / from.height();
  const QRectF target(to.left() + (clipped.left() - from.left()) * sx,
                      to.top() + (clipped.top() - from.top()) * sy, clipped.width() * sx,
                      clipped.height() * sy);
  painter.drawImage(target, source, clipped);
}

QImage PictureFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Read(reader);
}

QImage PictureFromFile(const QString& path) {
  QImageReader reader(path);
  return Read(reader);
}

bool ToQColor(int colour, QColor& out) {
  if (colour < 0 || colour > 0xFFFFFF) return false;
  out = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return true;
}

}  // namespace norvalume::platform::qt

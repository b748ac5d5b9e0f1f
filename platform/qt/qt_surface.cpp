/*
 * Decodes pictures and icons into QImages and draws parts of them onto other images. Pictures from
 * memory and from files both pass through Read, which refuses an unacceptable size before decoding
 * and yields Format_RGB32; icons go straight to the ICO reader and keep the format it gives. A
 * failed decode comes back as a null QImage, so callers test isNull.
 */
#include "platform/qt/qt_surface.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "platform/forms/form_rules.h"

namespace norvalume::platform::qt {
namespace {

// BMP and PNG, which Qt reads itself, are told by their first bytes: asked to guess, Qt would load
// every image plugin (JPEG's library with it) to ask each.
void NameBuiltInFormat(QImageReader& reader) {
  // peek leaves the bytes in the device, so the reader still starts at the first one.
  const QByteArray head = reader.device() != nullptr ? reader.device()->peek(8) : QByteArray();
  const char* format = head.startsWith("BM")                  ? "bmp"
                       : head.startsWith("\x89PNG\r\n\x1a\n") ? "png"
                                                              : nullptr;
  if (format == nullptr) return;
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
}

QImage Read(QImageReader& reader) {
  reader.setAutoTransform(false);
  NameBuiltInFormat(reader);
  // Asked before read allocates the pixels; a reader that cannot tell its size is refused too.
  const QSize size = reader.size();
  if (!size.isValid() || !forms::IsAcceptableSkinSize(size.width(), size.height())) return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

forms::PixelRect ToPixelRect(const QRectF& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QRectF ToQRectF(const forms::PixelRect& r) {
  return {r.x, r.y, r.width, r.height};
}

}  // namespace

void Blit(QImage& destination, const QRectF& to, const Picture& source, const QRectF& from) {
  if (to.isEmpty() || from.isEmpty()) return;
  QPainter painter(&destination);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, source.smooth);
  // Whatever the clipping leaves out stays black, the whole target when nothing remains to copy.
  painter.fillRect(to, Qt::black);
  const QImage& image = source.image;
  const auto copy =
      forms::ClipToPicture(ToPixelRect(to), ToPixelRect(from), image.width(), image.height());
  if (copy) painter.drawImage(ToQRectF(copy->target), image, ToQRectF(copy->source));
}

QImage PictureFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Read(reader);
}

QImage IconFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  reader.setAutoDetectImageFormat(false);  // only the ICO plugin is loaded
  return reader.read();
}

QImage PictureFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&file);
  return Read(reader);
}

// out is written on success alone, so a caller's preset colour survives a failure.
bool ToQColor(int colour, QColor& out) {
  const std::optional<forms::Rgb> rgb = forms::ToRgb(colour);
  if (!rgb) return false;
  out = QColor(rgb->red, rgb->green, rgb->blue);
  return true;
}

}  // namespace norvalume::platform::qt

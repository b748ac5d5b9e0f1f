#pragma once
// Pictures and drawing surfaces on QImage: loading a skin, and copying part of one, scaled.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace norvalume::platform::qt {

// Copies the source rectangle of source, scaled, onto the destination rectangle of destination;
// both in logical pixels. Where the source rectangle runs past the picture it reads as black.
// A picture box's picture, and how it scales.
struct Picture {
  QImage image;
  bool smooth = false;
};
void Blit(QImage& destination, const QRectF& to, const Picture& source, const QRectF& from);

// A picture from image-file bytes or a file, no larger than a sane skin; a null image on failure.
QImage PictureFromBytes(const QByteArray& bytes);
QImage PictureFromFile(const QString& path);
// The program's icon from the bytes of an .ico file; a null image on failure.
QImage IconFromBytes(const QByteArray& bytes);

// The 0x00BBGGRR colour as Qt's; false for values that are no colour.
bool ToQColor(int colour, QColor& out);

}  // namespace norvalume::platform::qt

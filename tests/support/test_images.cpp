#include "support/test_images.h"

#include <QBuffer>
#include <QImage>

namespace velantis::test {

namespace {

QByteArray solid(const QSize& size, const QColor& color, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

QByteArray solidPng(const QSize& size, const QColor& color)
{
    return solid(size, color, "PNG");
}

QByteArray solidJpeg(const QSize& size, const QColor& color)
{
    return solid(size, color, "JPEG");
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    // An APP1 segment holding a big-endian TIFF header and one IFD with the orientation entry
    // (tag 0x0112, type SHORT, count 1), placed right after the start-of-image marker.
    QByteArray exif = QByteArrayLiteral("Exif\0\0MM\0\x2A\0\0\0\x08");
    exif += QByteArrayLiteral("\0\x01\x01\x12\0\x03\0\0\0\x01");
    exif += char(0);
    exif += char(orientation);
    exif += QByteArrayLiteral("\0\0\0\0\0\0");
    const int length = int(exif.size()) + 2;
    QByteArray segment = QByteArrayLiteral("\xFF\xE1");
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

} // namespace velantis::test

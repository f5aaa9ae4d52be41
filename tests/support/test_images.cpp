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

} // namespace velantis::test

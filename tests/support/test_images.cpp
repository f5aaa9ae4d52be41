#include "support/test_images.h"

#include <QBuffer>
#include <QImage>

namespace velantis::test {

QByteArray solidPng(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace velantis::test

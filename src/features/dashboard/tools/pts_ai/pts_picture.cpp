#include "features/dashboard/tools/pts_ai/pts_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace velantis {

PtsPicture PtsPicture::decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Shown as stored, so that the mask painted on the stored pixels lands where the strokes were drawn.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kDisplaySide || size.height() > kDisplaySide))
        reader.setScaledSize(size.scaled(kDisplaySide, kDisplaySide, Qt::KeepAspectRatio));
    PtsPicture picture;
    picture.image = reader.read();
    if (picture.image.isNull())
        return {};
    picture.size = size.isValid() ? size : picture.image.size();
    return picture;
}

} // namespace velantis

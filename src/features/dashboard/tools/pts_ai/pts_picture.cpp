#include "features/dashboard/tools/pts_ai/pts_picture.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace velantis {
namespace {

std::atomic<qint64> largest{PtsPicture::kLargestPixels};

// Reads `reader`'s picture, stored `stored` (its size before turning). Where the decoder makes the
// picture at its full size, the image is allocated here after the size was checked against the
// workspace's bound: the decoder then fills it without asking Qt's process-wide limit.
QImage readWithin(QImageReader& reader, const QSize& stored)
{
    QImage image;
    const bool decoderScales =
        reader.scaledSize().isValid() && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (!decoderScales && stored.isValid()) {
        if (qint64(stored.width()) * stored.height() > PtsPicture::largestPixels())
            return {};
        const QImage::Format format = reader.imageFormat();
        if (format != QImage::Format_Invalid) {
            image = QImage(stored, format);
            if (image.isNull())
                return {};
        }
    }
    if (!reader.read(&image))
        return {};
    return image;
}

QSize upright(const QSize& stored, QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

} // namespace

PtsPicture PtsPicture::decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The scaled size is the stored picture's: the turn comes after.
    if (stored.isValid() && (stored.width() > kDisplaySide || stored.height() > kDisplaySide))
        reader.setScaledSize(stored.scaled(kDisplaySide, kDisplaySide, Qt::KeepAspectRatio));
    const QSize size = stored.isValid() ? upright(stored, reader.transformation()) : QSize();
    PtsPicture picture;
    picture.image = readWithin(reader, stored);
    if (picture.image.isNull())
        return {};
    picture.size = size.isValid() ? size : picture.image.size();
    return picture;
}

QImage PtsPicture::decodeFull(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return readWithin(reader, reader.size());
}

qint64 PtsPicture::largestPixels()
{
    return largest.load();
}

void PtsPicture::setLargestPixels(qint64 pixels)
{
    largest.store(pixels);
}

} // namespace velantis

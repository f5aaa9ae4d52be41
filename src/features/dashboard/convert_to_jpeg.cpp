/*
 * Decodes image bytes in any format QImageReader recognises and re-encodes them as JPEG at quality
 * 90. It returns nullopt when decoding yields no image or the writer fails. The task form
 * co_returns the same result as the plain call.
 */
#include "features/dashboard/convert_to_jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace velantis {

std::optional<QByteArray> convertToJpeg(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    QImageReader reader(&input);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer output(&jpeg);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

QCoro::Task<std::optional<QByteArray>> convertToJpegInBackground(QByteArray bytes)
{
    co_return convertToJpeg(bytes);
}

} // namespace velantis

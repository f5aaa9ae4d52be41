/*
 * Serialises square images into one .ico byte stream. build first turns each image into a body, so
 * every body's length is known before the header is written: a PNG when the image is 256 wide,
 * otherwise the bitmap from dib. It then writes the 6-byte header, one 16-byte directory entry per
 * image with that body's length and offset, and the bodies in the same order. Only width is read,
 * so height is taken to equal it.
 */
#include "icon_file_writer.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// The icon and bitmap header fields are little-endian whatever the host, hence the conversion.
void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray IconFileWriter::dib(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    QByteArray out;
    put32(out, 40);
    put32(out, static_cast<quint32>(size));
    put32(out, static_cast<quint32>(size * 2)); // colour rows, then the mask's rows
    put16(out, 1);
    put16(out, 32);
    // These are compression, image size, both resolutions and the two colour counts, all zero for
    // an uncompressed 32-bit image.
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            put32(out, row[x]); // ARGB32 in memory is B, G, R, A: the DIB's order
    }
    // Mask rows are padded to whole 32-bit words: a 48-wide image needs (48+31)/32 = 2 words,
    // which is 8 bytes per row.
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }
    return out;
}

QByteArray IconFileWriter::build(const QList<QImage>& images)
{
    QList<QByteArray> bodies;
    for (const QImage& image : images) {
        if (image.width() == 256) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
            bodies.append(png);
        } else {
            bodies.append(dib(image));
        }
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, static_cast<quint16>(images.size()));
    // Bodies start after the header and the directory: six images put the first body at 6 + 16*6 =
    // 102.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out.append(static_cast<char>(size == 256 ? 0 : size));
        out.append(static_cast<char>(size == 256 ? 0 : size));
        out.append('\0'); // no palette
        out.append('\0');
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<quint32>(bodies[i].size()));
        put32(out, offset);
        offset += static_cast<quint32>(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

/*
 * Turns brush strokes into a whitened copy of the photo. drawStrokes rasterises the strokes into a
 * one-byte mask, paint lightens each pixel toward white by the mask's level, and apply decodes the
 * photo bytes, paints them and encodes them again. fitted, toImage and fromImage convert points
 * between the content box and the photo's pixels through the same fitted rectangle.
 */
#include "features/dashboard/tools/pts_ai/pts_mask.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include "features/dashboard/tools/pts_ai/pts_picture.h"

namespace velantis {

QRectF PtsMask::fitted(const QRectF& area, const QSizeF& image)
{
    if (image.isEmpty() || area.isEmpty())
        return {};
    // For example, a 200×200 image in a 100×50 area scales to 50×50 and centres at (25, 0, 50,
    // 50).
    const QSizeF size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
            size.height()};
}

QPointF PtsMask::toImage(const QPointF& point, const QRectF& fitted, const QSizeF& image)
{
    // An empty fitted rectangle yields the origin instead of dividing by a zero width or height.
    // fromImage guards the image size the same way.
    if (fitted.isEmpty())
        return {};
    return {(point.x() - fitted.left()) * image.width() / fitted.width(),
            (point.y() - fitted.top()) * image.height() / fitted.height()};
}

QPointF PtsMask::fromImage(const QPointF& point, const QRectF& fitted, const QSizeF& image)
{
    if (image.isEmpty())
        return {};
    return {fitted.left() + point.x() * fitted.width() / image.width(),
            fitted.top() + point.y() * fitted.height() / image.height()};
}

void PtsMask::drawStrokes(QPainter& painter, const QList<Stroke>& strokes)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Stroke& stroke : strokes) {
        // Strokes are drawn in list order, so a later black stroke clears what earlier white ones
        // set.
        const QColor ink = stroke.erase ? Qt::black : Qt::white;
        // A path of a single point draws nothing, so a one-point stroke becomes a filled dot of
        // its width.
        if (stroke.points.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(stroke.points.first(), stroke.size / 2, stroke.size / 2);
            continue;
        }
        QPainterPath path(stroke.points.first());
        for (qsizetype i = 1; i < stroke.points.size(); ++i)
            path.lineTo(stroke.points.at(i));
        painter.setPen(QPen(ink, stroke.size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

QImage PtsMask::paint(const QImage& photo, const QList<Stroke>& strokes)
{
    // One byte a pixel for the mask: a 48-megapixel photo needs no second full-colour copy.
    QImage mask(photo.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        drawStrokes(painter, strokes);
    }
    // ARGB32 and RGB32 keep each pixel as one QRgb, which the scanline cast below relies on.
    QImage painted =
        photo.convertToFormat(photo.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Only the strokes' reach is visited.
    QRectF reach;
    for (const Stroke& stroke : strokes)
        for (const QPointF& point : stroke.points)
            reach |= QRectF(point.x() - stroke.size / 2 - 2, point.y() - stroke.size / 2 - 2, stroke.size + 4,
                            stroke.size + 4);
    const QRect area = reach.toAlignedRect() & painted.rect();
    // Antialiased edges give levels between 0 and 255. A channel of 100 at level 128 becomes 100 +
    // 155 × 128 / 255 = 177, and alpha is lifted the same way.
    const auto towardWhite = [](int channel, int amount) { return channel + (255 - channel) * amount / 255; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* amounts = mask.constScanLine(y);
        auto* pixels = reinterpret_cast<QRgb*>(painted.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int amount = amounts[x];
            if (amount == 0)
                continue;
            const QRgb pixel = pixels[x];
            pixels[x] = qRgba(towardWhite(qRed(pixel), amount), towardWhite(qGreen(pixel), amount),
                              towardWhite(qBlue(pixel), amount), towardWhite(qAlpha(pixel), amount));
        }
    }
    return painted;
}

QByteArray PtsMask::apply(const QByteArray& photo, const QList<Stroke>& strokes)
{
    if (strokes.isEmpty())
        return photo;
    const QImage decoded = PtsPicture::decodeFull(photo);
    if (decoded.isNull())
        return {};
    // The PNG signature decides the output format, so a PNG photo stays a PNG.
    const bool png = photo.startsWith("\x89PNG");
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!paint(decoded, strokes).save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 90))
        return {};
    return encoded;
}

} // namespace velantis

/*
 * A graphics effect that paints its source's pixmap with extra opacity and shifted down by slide_
 * times its height. Its bounding rect covers both positions, so the shifted area is repainted.
 */
#include "ui/fade_slide_effect.h"

#include <QPainter>

namespace velantis {

FadeSlideEffect::FadeSlideEffect(QObject* parent) : QGraphicsEffect(parent)
{
}

void FadeSlideEffect::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    update();
}

void FadeSlideEffect::setSlide(qreal fraction)
{
    slide_ = fraction;
    updateBoundingRect();
    update();
}

QRectF FadeSlideEffect::boundingRectFor(const QRectF& rect) const
{
    // With a slide of 0.15 and a height of 40, the rect grows 6 pixels downward.
    return rect.united(rect.translated(0, slide_ * rect.height()));
}

void FadeSlideEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0)
        return;
    // drawSource() would ignore the painter's opacity and translation: paint the source's pixmap.
    const Qt::CoordinateSystem system = sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const qreal shift = slide_ * sourceBoundingRect(system).height();
    painter->save();
    // In device coordinates the offset is already in device pixels, so the world transform is
    // reset before drawing.
    if (system == Qt::DeviceCoordinates)
        painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawPixmap(QPointF(offset) + QPointF(0, shift), pixmap);
    painter->restore();
}

} // namespace velantis

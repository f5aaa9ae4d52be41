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
    return rect.united(rect.translated(0, slide_ * rect.height()));
}

void FadeSlideEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0)
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->translate(0, slide_ * sourceBoundingRect(Qt::LogicalCoordinates).height());
    drawSource(painter);
    painter->restore();
}

} // namespace velantis

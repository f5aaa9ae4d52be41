#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velantis {

// A soft, blurred shadow painted by hand behind a rounded box, for boxes that already carry a
// graphics effect or sit inside one (Qt's widgets do not nest graphics effects). The shadow reaches
// about `blur` pixels beyond the box, shifted by `offset`. Each holder keeps one blurred image of the
// box's corners with one line between them, which is stretched along the straight edges: every line
// there blurs alike, so the result is the same as blurring the whole box, at a fraction of the memory.
// It is made again only when a box too small to leave out any line changes size.
class SoftShadow final {
public:
    SoftShadow(qreal radius, qreal blur, const QColor& color, const QPointF& offset);

    void paint(QPainter& painter, const QRectF& box);

private:
    void render(const QSizeF& shape, qreal ratio);

    qreal radius_;
    qreal blur_;
    QColor color_;
    QPointF offset_;
    QImage image_;
    QSizeF renderedFor_;
};

} // namespace velantis

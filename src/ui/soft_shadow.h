#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velantis {

// A soft, blurred shadow painted by hand behind a rounded box, for boxes that already carry a
// graphics effect or sit inside one (Qt's widgets do not nest graphics effects). The shadow reaches
// about `blur` pixels beyond the box, shifted by `offset`. Each holder keeps one: the blurred image
// is made again only when the box's size changes.
class SoftShadow final {
public:
    SoftShadow(qreal radius, qreal blur, const QColor& color, const QPointF& offset);

    void paint(QPainter& painter, const QRectF& box);

private:
    void render(const QSize& box, qreal ratio);

    qreal radius_;
    qreal blur_;
    QColor color_;
    QPointF offset_;
    QImage image_;
    QSize renderedFor_;
};

} // namespace velantis

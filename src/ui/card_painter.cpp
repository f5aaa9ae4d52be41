/*
 * Fills one rounded card shape over `bounds` and, given a valid colour, strokes its border.
 */
#include "ui/card_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace velantis {

void CardPainter::paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                        const QColor& border, Corners corners)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is applied only when a border is drawn, so a card without one fills `bounds`
    // exactly.
    const QRectF area = border.isValid() ? bounds.adjusted(0.5, 0.5, -0.5, -0.5) : bounds;
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    if (corners == Corners::Top) {
        QPainterPath lower;
        lower.addRect(area.adjusted(0, radius, 0, 0));
        // The union with a rectangle starting one radius down squares off the bottom corners.
        shape = shape.united(lower);
    }
    painter.fillPath(shape, fill);
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }
}

} // namespace velantis

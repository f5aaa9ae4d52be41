#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace velantis {

// Paints the flat cards of the settings and account pages: a rounded fill over `bounds` with an
// optional one-pixel border, drawn on the pixel grid (inset half a pixel) so that the hairline stays
// sharp. A band at a card's top, such as a dialog's header, rounds its top corners only. The painter's
// other state (render hints, pen) is changed.
class CardPainter final {
public:
    CardPainter() = delete;

    enum class Corners { All, Top };

    // An invalid `border` draws none, and the fill then covers `bounds` whole.
    static void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                      const QColor& border = QColor(), Corners corners = Corners::All);
};

} // namespace velantis

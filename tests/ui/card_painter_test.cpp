// CardPainter: which corners are rounded, and the hairline border drawn sharp on the card's edge.
#include "ui/card_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace velantis {
namespace {

// Large enough that the 12 px corners leave the centre and the middle of each edge outside any
// rounding.
constexpr QSize kSize(80, 60);
constexpr qreal kRadius = 12;
const QColor kFill(250, 240, 220);
const QColor kBorder(200, 30, 30);

// Painting onto a transparent image means any pixel still at alpha 0 was left uncovered by the
// card.
QImage painted(const QColor& border, CardPainter::Corners corners)
{
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CardPainter::paint(painter, QRectF(QPointF(), QSizeF(kSize)), kRadius, kFill, border, corners);
    return image;
}

TEST(CardPainter, RoundsTheCornersAskedForAndDrawsTheBorderOnTheEdge)
{
    struct Case {
        const char* name;
        QColor border;
        CardPainter::Corners corners;
        bool lowerCornersFilled;
        QColor edge; // the pixel in the middle of the left edge
    };
    // An invalid QColor() gives no visible border, so the edge pixel shows the fill. A Top band
    // rounds only the upper corners, so its lower-left pixel is opaque.
    const Case cases[] = {
        {"bordered card", kBorder, CardPainter::Corners::All, false, kBorder},
        {"plain card", QColor(), CardPainter::Corners::All, false, kFill},
        {"top band", QColor(), CardPainter::Corners::Top, true, kFill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = painted(c.border, c.corners);
        // (0,0) lies outside a 12 px arc, so a rounded corner leaves it fully transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a top corner is always rounded";
        EXPECT_EQ(qAlpha(image.pixel(kSize.width() - 1, 0)), 0);
        const QRgb lowerLeft = image.pixel(0, kSize.height() - 1);
        EXPECT_EQ(qAlpha(lowerLeft) == 255, c.lowerCornersFilled);
        // The edge pixel must equal the border colour exactly, so the hairline lies on the
        // outermost pixel instead of being blended across two.
        EXPECT_EQ(QColor(image.pixel(0, kSize.height() / 2)), c.edge);
        EXPECT_EQ(QColor(image.pixel(kSize.width() / 2, kSize.height() / 2)), kFill);
    }
}

} // namespace
} // namespace velantis

#include "ui/soft_shadow.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velantis {
namespace {

// Room around the box for everything the shadow reaches (twice the blur, plus the drop).
constexpr int kRoom = 40;

QImage drawn(SoftShadow& shadow, const QSize& box, qreal ratio)
{
    QImage image((box + QSize(2 * kRoom, 2 * kRoom)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shadow.paint(painter, QRectF(QPointF(kRoom, kRoom), QSizeF(box)));
    return image;
}

QImage mirrored(const QImage& image)
{
    return image.mirrored(true, false);
}

// The shadow of a box made `extra` device pixels wider, with those columns taken out of its middle.
QImage withoutMiddleColumns(const QImage& wider, int extra)
{
    const int half = (wider.width() - extra) / 2;
    QImage narrower(wider.width() - extra, wider.height(), QImage::Format_ARGB32_Premultiplied);
    narrower.setDevicePixelRatio(wider.devicePixelRatio());
    for (int y = 0; y < wider.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(wider.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(narrower.scanLine(y));
        std::copy(from, from + half, to);
        std::copy(from + half + extra, from + wider.width(), to + half);
    }
    return narrower;
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

QImage turned(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

// The columns `extra` beyond the middle of `longer` all repeat its middle column, and without them it
// is `shorter`.
void expectMiddleRepeated(const QImage& shorter, const QImage& longer, int extra)
{
    EXPECT_EQ(withoutMiddleColumns(longer, extra), shorter);
    const QImage middle = longer.copy(shorter.width() / 2, 0, 1, longer.height());
    for (int x = shorter.width() / 2; x < shorter.width() / 2 + extra; ++x)
        ASSERT_EQ(longer.copy(x, 0, 1, longer.height()), middle) << "line " << x;
}

TEST(SoftShadow, ALargerBoxOnlyRepeatsTheMiddleOfItsShadowAndBothSidesMatch)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Drawn in turn by one holder, as a card is when its window is resized.
        SoftShadow shadow(24, 12, QColor(26, 26, 46, 46), QPointF(0, 12));
        const QImage base = drawn(shadow, QSize(400, 300), ratio);
        const QImage wider = drawn(shadow, QSize(457, 300), ratio);
        const QImage taller = drawn(shadow, QSize(400, 357), ratio);
        const QImage small = drawn(shadow, QSize(60, 40), ratio);
        const QImage flat = drawn(shadow, QSize(400, 60), ratio);
        const QImage narrow = drawn(shadow, QSize(60, 300), ratio);
        const QImage again = drawn(shadow, QSize(400, 300), ratio);

        EXPECT_NE(base.pixel(base.width() / 2, base.height() - int(kRoom * ratio / 2)), 0u)
            << "no shadow below the box";
        EXPECT_EQ(base.pixel(0, 0), 0u) << "shadow beyond its reach";
        // The rounded outline's edge pixels may differ by one step between the two sides.
        for (const QImage* image : {&base, &wider, &taller, &small, &flat, &narrow})
            EXPECT_LE(largestDifference(*image, mirrored(*image)), 1);
        const int extra = int(57 * ratio);
        expectMiddleRepeated(base, wider, extra);
        expectMiddleRepeated(turned(base), turned(taller), extra);
        EXPECT_EQ(again, base);

        // Near the middle of an edge the shadow does not depend on the box's length: the bottom of a flat
        // box and the right side of a narrow one match those of the large box.
        const int inside = int(20 * ratio);
        for (int y = base.height() - int(kRoom * ratio) - inside; y < base.height(); ++y)
            ASSERT_EQ(base.pixel(base.width() / 2, y), flat.pixel(flat.width() / 2, y - int(240 * ratio)))
                << y;
        for (int x = base.width() - int(kRoom * ratio) - inside; x < base.width(); ++x)
            ASSERT_EQ(base.pixel(x, base.height() / 2), narrow.pixel(x - int(340 * ratio), base.height() / 2))
                << x;
    }
}

} // namespace
} // namespace velantis

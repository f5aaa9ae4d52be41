/*
 * Paints the logo into a 200 x 200 transparent ARGB image and reads single pixels at chosen
 * points. Points on an arc or the bar must match their colour exactly, including full alpha;
 * points in the gaps must have zero alpha. onRing converts an angle into a point on the circle of
 * radius 0.4 x side around the centre. Because y grows downward, negative angles lie above the
 * centre.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include "features/auth/google_logo_painter.h"

namespace velantis {
namespace {

// Angles as the logo is specified: radians, clockwise on screen from the positive x axis.
QPoint onRing(double angle, double side)
{
    // With side 200, the radius is 80. Angle -1.8 gives x = 100 + 80 x cos(-1.8) ≈ 81.8 → 82 and y
    // = 100 + 80 x sin(-1.8) ≈ 22.1 → 22.
    const double radius = 0.4 * side; // the oval runs from 0.1 to 0.9 of the canvas
    return QPoint(int(std::lround(side / 2 + radius * std::cos(angle))),
                  int(std::lround(side / 2 + radius * std::sin(angle))));
}

TEST(GoogleLogoPainterTest, ArcsAndBarLieWhereTheyAreDrawn)
{
    constexpr int kSide = 200;
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GoogleLogoPainter::paint(painter, QSizeF(kSide, kSide));
    painter.end();

    struct Probe {
        const char* what;
        QPoint at;
        QRgb color; // 0: nothing drawn
    };
    const Probe probes[] = {
        {"blue arc, middle of its sweep from -0.8 by -2.0", onRing(-1.8, kSide), 0xFF4285F4},
        {"blue arc near its start", onRing(-0.9, kSide), 0xFF4285F4},
        {"green arc", onRing(1.2, kSide), 0xFF34A853},
        {"yellow arc", onRing(2.3, kSide), 0xFFFBBC05},
        {"red arc", onRing(3.25, kSide), 0xFFEA4335},
        {"bar", QPoint(170, 100), 0xFF4285F4},
        {"gap above the bar", onRing(-0.4, kSide), 0},
        {"inside the ring, left of the bar", QPoint(80, 100), 0},
        {"beyond the bar", QPoint(195, 100), 0},
    };
    for (const Probe& probe : probes) {
        const QRgb pixel = image.pixel(probe.at);
        // A colour of 0 tests only alpha, so any fully transparent pixel passes. Other probes
        // compare the whole ARGB value.
        if (probe.color == 0)
            EXPECT_EQ(qAlpha(pixel), 0) << probe.what;
        else
            EXPECT_EQ(pixel, probe.color) << probe.what << " at " << probe.at.x() << "," << probe.at.y();
    }
}

} // namespace
} // namespace velantis

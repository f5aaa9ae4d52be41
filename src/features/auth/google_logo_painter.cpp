/*
 * Paints the four-coloured G as thick, flat-capped strokes along one oval, inset by a tenth of the
 * canvas on each side. It then fills the horizontal bar from the centre toward the right edge. The
 * painter's state is saved before and restored after, so callers keep their pen, brush and hints.
 */
#include "features/auth/google_logo_painter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace velantis {
namespace {

constexpr QRgb kBlue = 0xFF4285F4;
constexpr QRgb kGreen = 0xFF34A853;
constexpr QRgb kYellow = 0xFFFBBC05;
constexpr QRgb kRed = 0xFFEA4335;

struct Arc {
    QRgb color;
    double start; // radians from the positive x axis, clockwise on screen
    double sweep;
};

constexpr Arc kArcs[] = {
    {kBlue, -0.8, -2.0},
    {kGreen, 0.6, 1.2},
    {kYellow, 1.8, 1.0},
    {kRed, 2.8, 0.9},
};

// Qt's angles are in degrees and turn counter-clockwise on screen.
double qtDegrees(double clockwiseRadians)
{
    // Example: a start of -0.8 radians becomes about 45.8 degrees, and the blue sweep of -2.0
    // becomes about 114.6 degrees, turning counter-clockwise in Qt's terms.
    return -clockwiseRadians * 180.0 / std::numbers::pi;
}

} // namespace

void GoogleLogoPainter::paint(QPainter& painter, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    const QRectF oval(QPointF(0.1 * w, 0.1 * h), QPointF(0.9 * w, 0.9 * h));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Arc& arc : kArcs) {
        QPen pen(QColor::fromRgba(arc.color), 0.2 * w);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        QPainterPath path;
        path.arcMoveTo(oval, qtDegrees(arc.start));
        path.arcTo(oval, qtDegrees(arc.start), qtDegrees(arc.sweep));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(0.5 * w, 0.4 * h, 0.45 * w, 0.2 * h), QColor::fromRgba(kBlue));
    painter.restore();
}

} // namespace velantis

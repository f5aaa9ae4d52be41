#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <optional>

namespace velantis {

class WfNode;

// The shape of a wire: a cubic curve that leaves its source to the right and enters its end from the
// left, an arrow head at the end, and the places of the three flow dots of an animated wire, measured
// along the curve's length. Canvas units throughout.
class WfWireGeometry final {
public:
    WfWireGeometry() = delete;

    static constexpr int kDots = 3;
    // The part of the wire behind each dot that glows.
    static constexpr double kTrailShare = 0.15;

    static QPointF inAnchor(const WfNode& node);
    static QPointF outAnchor(const WfNode& node);
    // |dx| clamped to 40..180.
    static double controlOffset(QPointF from, QPointF to);
    static QPainterPath curve(QPointF from, QPointF to);
    // The part of the curve that can be seen in `shown`: the whole curve, or, for one reaching far
    // beyond it, the piece from the last point before it first comes near to the first point after it
    // last leaves, both ends far enough outside that their caps never show. Stroking a long wire costs
    // by its whole length, wherever it lies.
    static QPainterPath curve(QPointF from, QPointF to, const QRectF& shown);
    // Bounds of the curve and its arrow head (the control points included), for culling.
    static QRectF bounds(QPointF from, QPointF to);
    static QPolygonF arrowHead(QPointF to);

    // Where the dots are at `phase` (0..1), as lengths along a curve of `length`.
    static QList<double> dotLengths(double length, double phase);

    // A wire's curve as a polyline with the length run so far at each point, measured once per frame,
    // so that a point at a length and a piece between two lengths need no search along the curve.
    struct Measured {
        QPolygonF points;
        QList<double> lengths;

        double total() const { return lengths.isEmpty() ? 0 : lengths.last(); }
        // The point at a length along the curve; none when the curve has no length.
        std::optional<QPointF> pointAtLength(double length) const;
        // The piece of the curve between two lengths.
        QPolygonF piece(double from, double to) const;
    };
    static Measured measure(QPointF from, QPointF to);
};

} // namespace velantis

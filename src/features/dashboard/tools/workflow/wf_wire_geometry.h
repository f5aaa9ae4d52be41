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
    // Bounds of the curve and its arrow head (the control points included), for culling.
    static QRectF bounds(QPointF from, QPointF to);
    static QPolygonF arrowHead(QPointF to);

    // Where the dots are at `phase` (0..1), as lengths along a curve of `length`.
    static QList<double> dotLengths(double length, double phase);
    // The point at a length along the curve; none when the curve has no length.
    static std::optional<QPointF> pointAtLength(const QPainterPath& curve, double length);
    // The piece of the curve between two lengths, as a polyline.
    static QPolygonF piece(const QPainterPath& curve, double from, double to);
};

} // namespace velantis

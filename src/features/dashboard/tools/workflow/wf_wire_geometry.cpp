/*
 * Computes the shapes of wires on the canvas. Every wire is a cubic Bézier from the middle of one
 * node's right edge to the middle of another's left edge, with both control points pushed sideways
 * by controlOffset; curve, bounds and measure each rebuild the same four points. The clipped curve
 * samples the cubic, finds the stretch near the shown rectangle and cuts it out with two de
 * Casteljau splits. measure turns the curve into a 49-point polyline with running lengths, which
 * Measured queries by binary search and linear interpolation.
 */
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "core/workflow/wf_node.h"

namespace velantis {

QPointF WfWireGeometry::inAnchor(const WfNode& node)
{
    // The middle of the node's left edge, where wires enter.
    return node.position + QPointF(0, node.nodeSize().height() / 2);
}

QPointF WfWireGeometry::outAnchor(const WfNode& node)
{
    const QSizeF size = node.nodeSize();
    return node.position + QPointF(size.width(), size.height() / 2);
}

double WfWireGeometry::controlOffset(QPointF from, QPointF to)
{
    // Example: a dx of 100 gives 100, a dx of 10 gives 40 and a dx of 500 gives 180.
    return std::clamp(std::abs(to.x() - from.x()), 40.0, 180.0);
}

QPainterPath WfWireGeometry::curve(QPointF from, QPointF to)
{
    const double c = controlOffset(from, to);
    QPainterPath path(from);
    path.cubicTo(from + QPointF(c, 0), to - QPointF(c, 0), to);
    return path;
}

QPainterPath WfWireGeometry::curve(QPointF from, QPointF to, const QRectF& shown)
{
    const QRectF all = bounds(from, to);
    // A curve whose bounds lie wholly inside the view is returned whole.
    if (shown.contains(all))
        return curve(from, to);
    const double c = controlOffset(from, to);
    const QPointF points[4] = {from, from + QPointF(c, 0), to - QPointF(c, 0), to};
    auto at = [&](double t) {
        const double u = 1 - t;
        return u * u * u * points[0] + 3 * u * u * t * points[1] + 3 * u * t * t * points[2] +
               t * t * t * points[3];
    };
    // The curve moves at most 3 times its longest control leg per unit of t, so between two samples it
    // stays within `step` of both: a sample farther than that outside `shown` has nothing to show.
    constexpr int kSamples = 64;
    double leg = 0;
    for (int i = 0; i < 3; ++i)
        leg = std::max(leg, QLineF(points[i], points[i + 1]).length());
    // Example: a longest leg of 640 gives a step of 30, so `near` is the view grown by 30 on each
    // side.
    const double step = 3 * leg / kSamples;
    const QRectF near = shown.adjusted(-step, -step, step, step);
    int first = -1;
    int last = -1;
    for (int i = 0; i <= kSamples; ++i) {
        if (near.contains(at(double(i) / kSamples))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return {};
    // One sample beyond each end, so both cut ends lie outside `near`; a first of 10 and a last of
    // 20 give t0 = 9/64 and t1 = 21/64.
    const double t0 = double(std::max(first - 1, 0)) / kSamples;
    const double t1 = double(std::min(last + 1, kSamples)) / kSamples;
    if (t0 == 0 && t1 == 1)
        return curve(from, to);
    // The control points of the piece between t0 and t1, by splitting twice (de Casteljau).
    auto split = [](const QPointF(&in)[4], double t, QPointF(&before)[4], QPointF(&after)[4]) {
        const QPointF a = in[0] + (in[1] - in[0]) * t;
        const QPointF b = in[1] + (in[2] - in[1]) * t;
        const QPointF cc = in[2] + (in[3] - in[2]) * t;
        const QPointF ab = a + (b - a) * t;
        const QPointF bc = b + (cc - b) * t;
        const QPointF middle = ab + (bc - ab) * t;
        const QPointF left[4] = {in[0], a, ab, middle};
        const QPointF right[4] = {middle, bc, cc, in[3]};
        std::copy(left, left + 4, before);
        std::copy(right, right + 4, after);
    };
    QPointF head[4];
    QPointF tail[4];
    // head is the curve over [0, t1]. Splitting it at t0/t1 (9/21 in the example) puts the piece
    // over [t0, t1] into `piece` and the unused front into `tail`.
    split(points, t1, head, tail);
    QPointF piece[4];
    std::copy(head, head + 4, piece);
    if (t0 > 0)
        split(head, t0 / t1, tail, piece);
    QPainterPath path(piece[0]);
    path.cubicTo(piece[1], piece[2], piece[3]);
    return path;
}

QRectF WfWireGeometry::bounds(QPointF from, QPointF to)
{
    // Across, the curve reaches its ends and the turning points where its horizontal speed is nought
    // (a quadratic in t); down, it runs straight from one end's height to the other's.
    const double c = controlOffset(from, to);
    const double x[4] = {from.x(), from.x() + c, to.x() - c, to.x()};
    auto xAt = [&](double t) {
        const double u = 1 - t;
        return u * u * u * x[0] + 3 * u * u * t * x[1] + 3 * u * t * t * x[2] + t * t * t * x[3];
    };
    // The derivative of x(t) is 3 times the quadratic a·t² + b·t + d0 built from these leg
    // differences; its roots are the turning points.
    const double d0 = x[1] - x[0];
    const double d1 = x[2] - x[1];
    const double d2 = x[3] - x[2];
    const double a = d0 - 2 * d1 + d2;
    const double b = 2 * (d1 - d0);
    // The 10 taken off the left, and the 5 added above and below, make room for the arrow head,
    // which reaches 10 left of the end and 5 above and below it.
    double left = std::min(from.x(), to.x() - 10);
    double right = std::max(from.x(), to.x());
    auto reach = [&](double t) {
        if (t > 0 && t < 1) {
            left = std::min(left, xAt(t));
            right = std::max(right, xAt(t));
        }
    };
    // A near-zero a leaves a linear derivative with one root. reach ignores roots outside (0, 1),
    // where the curve does not run.
    if (std::abs(a) < 1e-9) {
        if (std::abs(b) > 1e-9)
            reach(-d0 / b);
    } else {
        const double disc = b * b - 4 * a * d0;
        if (disc >= 0) {
            reach((-b + std::sqrt(disc)) / (2 * a));
            reach((-b - std::sqrt(disc)) / (2 * a));
        }
    }
    const double top = std::min(from.y(), to.y()) - 5;
    const double bottom = std::max(from.y(), to.y()) + 5;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPolygonF WfWireGeometry::arrowHead(QPointF to)
{
    // A triangle pointing right, with its tip at the wire's end.
    return QPolygonF({to, to + QPointF(-10, -5), to + QPointF(-10, 5)});
}

QList<double> WfWireGeometry::dotLengths(double length, double phase)
{
    QList<double> lengths;
    for (int j = 0; j < kDots; ++j) {
        // The dots sit a third apart, shifted by phase and wrapped into [0, 1). Example: phase 0.5
        // on a length of 300 gives 150, 250 and 50.
        const double share = std::fmod(double(j) / kDots + phase, 1.0);
        lengths.append(share * length);
    }
    return lengths;
}

WfWireGeometry::Measured WfWireGeometry::measure(QPointF from, QPointF to)
{
    constexpr int kSteps = 48;
    const double c = controlOffset(from, to);
    const QPointF c1 = from + QPointF(c, 0);
    const QPointF c2 = to - QPointF(c, 0);
    Measured measured;
    measured.points.reserve(kSteps + 1);
    measured.lengths.reserve(kSteps + 1);
    double run = 0;
    // Gives 49 points. lengths[0] is 0 and each later entry adds the chord from the previous
    // point, so the lengths never decrease.
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const double u = 1 - t;
        const QPointF point = u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * to;
        if (i > 0)
            run += QLineF(measured.points.last(), point).length();
        measured.points.append(point);
        measured.lengths.append(run);
    }
    return measured;
}

std::optional<QPointF> WfWireGeometry::Measured::pointAtLength(double length) const
{
    if (total() <= 0)
        return std::nullopt;
    const double at = std::clamp(length, 0.0, total());
    // lower_bound finds the first running length not below `at`; the floor of 1 lets length 0 use
    // the first segment. Example: with lengths 0, 10 and 20, an `at` of 15 gives i = 2 and a point
    // halfway between points 1 and 2.
    const auto next = std::lower_bound(lengths.cbegin(), lengths.cend(), at);
    const qsizetype i = std::max<qsizetype>(1, next - lengths.cbegin());
    const double span = lengths[i] - lengths[i - 1];
    // Repeated points give a zero span; a share of 0 then takes the earlier point.
    const double share = span > 0 ? (at - lengths[i - 1]) / span : 0;
    return points[i - 1] + (points[i] - points[i - 1]) * share;
}

QPolygonF WfWireGeometry::Measured::piece(double from, double to) const
{
    QPolygonF part;
    // Returns an empty polygon for a curve without length, or for an empty or reversed range.
    if (total() <= 0 || to <= from)
        return part;
    // pointAtLength has a value here, since total() is above zero; both ends are clamped into
    // 0..total.
    part.append(*pointAtLength(from));
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Only samples strictly between the two lengths are taken, so the interpolated ends are
        // not added twice.
        if (lengths[i] > from && lengths[i] < to)
            part.append(points[i]);
    }
    part.append(*pointAtLength(to));
    return part;
}

} // namespace velantis

#include "features/dashboard/tools/workflow/wf_wire_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "core/workflow/wf_node.h"

namespace velantis {

QPointF WfWireGeometry::inAnchor(const WfNode& node)
{
    return node.position + QPointF(0, node.nodeSize().height() / 2);
}

QPointF WfWireGeometry::outAnchor(const WfNode& node)
{
    const QSizeF size = node.nodeSize();
    return node.position + QPointF(size.width(), size.height() / 2);
}

double WfWireGeometry::controlOffset(QPointF from, QPointF to)
{
    return std::clamp(std::abs(to.x() - from.x()), 40.0, 180.0);
}

QPainterPath WfWireGeometry::curve(QPointF from, QPointF to)
{
    const double c = controlOffset(from, to);
    QPainterPath path(from);
    path.cubicTo(from + QPointF(c, 0), to - QPointF(c, 0), to);
    return path;
}

QRectF WfWireGeometry::bounds(QPointF from, QPointF to)
{
    const double c = controlOffset(from, to);
    const double left = std::min({from.x(), to.x(), to.x() - c - 10});
    const double right = std::max({from.x() + c, to.x(), from.x()});
    const double top = std::min(from.y(), to.y()) - 5;
    const double bottom = std::max(from.y(), to.y()) + 5;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPolygonF WfWireGeometry::arrowHead(QPointF to)
{
    return QPolygonF({to, to + QPointF(-10, -5), to + QPointF(-10, 5)});
}

QList<double> WfWireGeometry::dotLengths(double length, double phase)
{
    QList<double> lengths;
    for (int j = 0; j < kDots; ++j) {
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
    const auto next = std::lower_bound(lengths.cbegin(), lengths.cend(), at);
    const qsizetype i = std::max<qsizetype>(1, next - lengths.cbegin());
    const double span = lengths[i] - lengths[i - 1];
    const double share = span > 0 ? (at - lengths[i - 1]) / span : 0;
    return points[i - 1] + (points[i] - points[i - 1]) * share;
}

QPolygonF WfWireGeometry::Measured::piece(double from, double to) const
{
    QPolygonF part;
    if (total() <= 0 || to <= from)
        return part;
    part.append(*pointAtLength(from));
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (lengths[i] > from && lengths[i] < to)
            part.append(points[i]);
    }
    part.append(*pointAtLength(to));
    return part;
}

} // namespace velantis

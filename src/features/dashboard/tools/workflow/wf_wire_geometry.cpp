#include "features/dashboard/tools/workflow/wf_wire_geometry.h"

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

std::optional<QPointF> WfWireGeometry::pointAtLength(const QPainterPath& curve, double length)
{
    const double total = curve.length();
    if (total <= 0)
        return std::nullopt;
    return curve.pointAtPercent(curve.percentAtLength(std::clamp(length, 0.0, total)));
}

QPolygonF WfWireGeometry::piece(const QPainterPath& curve, double from, double to)
{
    QPolygonF points;
    const double total = curve.length();
    if (total <= 0 || to <= from)
        return points;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
        const double at = from + (to - from) * i / kSteps;
        points.append(curve.pointAtPercent(curve.percentAtLength(at)));
    }
    return points;
}

} // namespace velantis

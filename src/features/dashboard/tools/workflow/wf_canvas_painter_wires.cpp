/*
 * Paints the canvas's connections: every wire between two nodes, coloured by its target's state,
 * and the wire being dragged from an output port towards the cursor. paintWires finds each
 * connection's two nodes through a uid table built once per frame, and passes over wires whose
 * padded bounds miss the visible rectangle. A still wire is either drawn from a cached picture in
 * wireImages_ (paintWireImage, keyed by the wire's two uids) or stroked directly. A running wire
 * gets a faint base stroke with moving dots on top (paintFlow), whose glow rings come from one
 * sprite per colour kept in rings_ (ringSprite). Every cached wire picture that is in view gets
 * frameCount_ as its shownIn.
 */
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter_parts.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"

namespace velantis {

using namespace WfCanvasPaint;

// The checks run in a fixed order: done, then error, then running. A target that is both done and
// in error is therefore drawn in the done colour, and a target in none of these states takes the
// source blueprint's colour.
QColor WfCanvasPainter::wireColor(const WfNode& source, const WfNode& target)
{
    if (target.done)
        return QColor::fromRgba(kDoneColor);
    if (target.error)
        return QColor::fromRgba(kErrorColor);
    if (target.running)
        return QColor::fromRgba(kRunningWire);
    return source.blueprint.color;
}

void WfCanvasPainter::paintWires(QPainter& painter, const Frame& frame, const QRectF& visible,
                                 const QRectF& toDraw)
{
    const WfState& graph = *frame.graph;
    // One lookup table per frame instead of a search of the node list for each end of each wire.
    QHash<QString, const WfNode*> byUid;
    byUid.reserve(graph.persistNodes().size());
    // The list is walked backwards and QHash::insert replaces an existing entry, so if two nodes
    // share a uid, the one earlier in the list is the one kept.
    for (auto it = graph.persistNodes().crbegin(); it != graph.persistNodes().crend(); ++it)
        byUid.insert((*it)->uid, it->get());

    for (const WfConnection& connection : graph.persistConns()) {
        // value() gives nullptr for an unknown uid, so a connection whose end is no longer in the
        // graph is skipped below.
        const WfNode* source = byUid.value(connection.from);
        const WfNode* target = byUid.value(connection.to);
        if (!source || !target)
            continue;
        const QPointF from = WfWireGeometry::outAnchor(*source);
        const QPointF to = WfWireGeometry::inAnchor(*target);
        // The bounds are padded so that what is drawn beyond the bare curve (pen width, arrow head
        // and, on a running wire, the glow) still counts in the culling tests. Running wires pad
        // by kWireReach and still ones by kStillWireReach.
        const double reach = target->running ? kWireReach : kStillWireReach;
        const QRectF outer = WfWireGeometry::bounds(from, to).adjusted(-reach, -reach, reach, reach);
        // A wire entirely out of view is neither drawn nor marked as shown, so its cached picture
        // does not get this frame's count.
        if (!outer.intersects(visible))
            continue;
        const WireKey key(connection.from, connection.to);
        // toDraw is the part being repainted. A wire that is visible but outside it still has its
        // cached picture stamped with this frame, so it counts as shown.
        if (!outer.intersects(toDraw)) {
            // In view but not drawn this time: its picture stays.
            auto kept = wireImages_.find(key);
            if (kept != wireImages_.end())
                (*kept)->shownIn = frameCount_;
            continue;
        }
        const QColor color = wireColor(*source, *target);
        // Far out a wire is under a pixel wide: stroking it costs less than copying its picture.
        if (detail_ && !target->running &&
            paintWireImage(painter, key, from, to, withAlpha(color, 0.65), outer))
            continue;
        // Cut to the whole view, not to the part drawn: a part drawn again matches the rest exactly.
        const QPainterPath curve = WfWireGeometry::curve(
            from, to, visible.adjusted(-kWireReach, -kWireReach, kWireReach, kWireReach));
        // Set before both branches so the curve is only stroked, never filled.
        painter.setBrush(Qt::NoBrush);
        // A still wire is one 2.5 px stroke at 65 % alpha, with its arrow head filled in the same
        // colour.
        if (!target->running) {
            const QColor paint = withAlpha(color, 0.65);
            painter.setPen(QPen(paint, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(curve);
            painter.setPen(Qt::NoPen);
            painter.setBrush(paint);
            painter.drawPolygon(WfWireGeometry::arrowHead(to));
            continue;
        }
        // A running wire is a 25 % alpha base stroke, then the moving dots, then an arrow head in
        // the full colour drawn over the dots.
        painter.setPen(QPen(withAlpha(color, 0.25), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(curve);
        paintFlow(painter, from, to, color, frame.fields->flowPhase);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(WfWireGeometry::arrowHead(to));
    }

    const WfCanvasFields& fields = *frame.fields;
    // The pending wire is drawn only while both a source uid and a cursor point are set and the
    // source node still exists. Its curve is not cut to the view.
    if (fields.pendingFrom && fields.pendingCursor) {
        if (const WfNode* source = byUid.value(*fields.pendingFrom)) {
            const QColor paint = withAlpha(AppTheme::kPrimary, 0.7);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(paint, 2.0, Qt::SolidLine, Qt::RoundCap));
            const QPointF from = WfWireGeometry::outAnchor(*source);
            painter.drawPath(WfWireGeometry::curve(from, *fields.pendingCursor));
            painter.setPen(Qt::NoPen);
            painter.setBrush(paint);
            painter.drawPolygon(WfWireGeometry::arrowHead(*fields.pendingCursor));
        }
    }
}

// Answers true when the wire was drawn from its cached picture; false tells paintWires to stroke
// the wire itself. The picture is rebuilt when the scale, sub-pixel offset, span or colour differs
// from what it was made with. Because the span is to − from rather than the two end points, moving
// both ends together reuses the picture as long as the placement's scale and sub-pixel offset
// still match.
bool WfCanvasPainter::paintWireImage(QPainter& painter, const WireKey& key, QPointF from, QPointF to,
                                     const QColor& paint, const QRectF& outer)
{
    const Placement placed = placementOf(painter, outer);
    // The product is taken in qint64 so a very large placement cannot overflow int. An oversized
    // wire also loses any picture it had.
    if (qint64(placed.size.width()) * placed.size.height() > kMaxWirePixels) {
        wireImages_.remove(key);
        return false;
    }
    auto found = wireImages_.find(key);
    if (found == wireImages_.end())
        found = wireImages_.insert(key, std::make_shared<WireImage>());
    WireImage& wire = **found;
    // The wire is stamped as shown even when this call goes on to refuse it.
    wire.shownIn = frameCount_;
    // A scale different from the one seen on the previous call only records that scale and drops
    // the picture. A picture is built only once the same scale comes twice in a row, so during a
    // zoom the wire is stroked instead of a picture being rebuilt every frame.
    if (wire.shownAt != placed.scale) {
        wire.shownAt = placed.scale;
        wire.image = QImage();
        return false;
    }
    const QPointF span = to - from;
    if (wire.image.isNull() || wire.scale != placed.scale || wire.subpixel != placed.subpixel ||
        wire.span != span || wire.color != paint.rgba()) {
        wire.scale = placed.scale;
        wire.subpixel = placed.subpixel;
        wire.span = span;
        wire.color = paint.rgba();
        wire.image = pictureFor(placed);
        QPainter into;
        // The wire is drawn into the picture with the curve uncut and the same pen and arrow head
        // as the direct stroke in paintWires.
        beginOn(into, wire.image, placed, outer);
        into.setBrush(Qt::NoBrush);
        into.setPen(QPen(paint, 2.5, Qt::SolidLine, Qt::RoundCap));
        into.drawPath(WfWireGeometry::curve(from, to));
        into.setPen(Qt::NoPen);
        into.setBrush(paint);
        into.drawPolygon(WfWireGeometry::arrowHead(to));
        into.end();
    }
    drawPlaced(painter, placed, wire.image);
    return true;
}

const QImage& WfCanvasPainter::ringSprite(const QColor& color)
{
    auto found = rings_.find(color.rgba());
    if (found != rings_.end())
        return *found;
    // Three rings of radius 9, 13 and 17, stroke 2, blurred with sigma 2, 4 and 6: drawn once per
    // colour as a radial profile, the blur folded into the profile's width.
    constexpr int kScale = 4;
    // The sprite is made at four times its logical size, 2 × kRingReach logical pixels across, and
    // is marked below with a device pixel ratio of 4.
    const int side = int(2 * kRingReach * kScale);
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    const double centre = side / 2.0;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // d is the distance from the sprite's centre, measured from each pixel's centre and in
            // logical pixels.
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / kScale;
            double alpha = 0;
            for (int k = 1; k <= 3; ++k) {
                const double radius = 5 + 4 * k;
                // The sigma folds the stroke width into the blur. For k = 1 it is hypot(2, 1) ≈
                // 2.24, for k = 2 ≈ 4.12, and for k = 3 ≈ 6.08.
                const double sigma = std::hypot(2.0 * k, 1.0);
                // The peak is a Gaussian's height scaled by a weight that falls with k. For k = 1
                // this gives 0.22 × 2 / (2.24 × 2.51) × 1.6 ≈ 0.13 alpha at radius 9.
                const double peak = (0.3 - 0.08 * k) * (2.0 / (sigma * std::sqrt(2 * M_PI))) * 1.6;
                alpha += peak * std::exp(-std::pow(d - radius, 2) / (2 * sigma * sigma));
            }
            alpha = std::clamp(alpha, 0.0, 1.0);
            const int a = int(std::lround(alpha * 255));
            // The pixel is premultiplied because the sprite's format is ARGB32_Premultiplied.
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    // With a device pixel ratio of 4, callers divide the sprite's size by it to get logical
    // pixels, as paintFlow does.
    sprite.setDevicePixelRatio(kScale);
    return *rings_.insert(color.rgba(), sprite);
}

void WfCanvasPainter::paintFlow(QPainter& painter, QPointF from, QPointF to, const QColor& color,
                                double phase)
{
    // The curve is measured by length so the dots can be placed evenly along it. A zero-length
    // wire, one whose two ends coincide, draws no dots.
    const WfWireGeometry::Measured curve = WfWireGeometry::measure(from, to);
    const double length = curve.total();
    if (length <= 0)
        return;
    const QImage& rings = ringSprite(color);
    const QSizeF ringSize = QSizeF(rings.size()) / rings.devicePixelRatio();
    for (const double at : WfWireGeometry::dotLengths(length, phase)) {
        const std::optional<QPointF> point = curve.pointAtLength(at);
        if (!point)
            continue;
        // Far out a trail's glows are a pixel or two wide and cost more than all the rest: left out,
        // as the cards' shadows are.
        if (detail_) {
            // The trail runs back from the dot by kTrailShare of the wire's length and is clamped
            // at the wire's start. A dot near the start therefore has a shorter trail.
            const double start = std::clamp(at - WfWireGeometry::kTrailShare * length, 0.0, length);
            const QPolygonF trail = curve.piece(start, at);
            painter.setBrush(Qt::NoBrush);
            for (int k = 0; k < 3; ++k) {
                QColor glow = color;
                // There are three glow strokes, 4, 6 and 8 px wide, at alpha 38, 28 and 18 out of
                // 255, so the wider ones are fainter.
                glow.setAlpha(int(std::lround((0.15 - 0.04 * k) * 255)));
                painter.setPen(QPen(glow, 4 + 2 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(trail);
            }
        }
        // The ring sprite is centred on the dot, and the solid 5 px dot is drawn over it.
        painter.drawImage(QRectF(*point - QPointF(ringSize.width() / 2, ringSize.height() / 2), ringSize),
                          rings);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(*point, 5, 5);
    }
}

} // namespace velantis

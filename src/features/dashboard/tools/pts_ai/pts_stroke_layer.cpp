#include "features/dashboard/tools/pts_ai/pts_stroke_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <utility>

#include "ui/worker_thread.h"

namespace velantis {
namespace {

// What a stroke's smoothing reaches past its half width, in canvas units.
constexpr qreal kSmoothing = 2;

// Room left around the photo and the strokes, so that a stroke drawn a little past the photo's edge
// still fits the picture, in canvas units.
constexpr qreal kMargin = 64;

bool nearWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-3;
}

bool sameScale(const PtsStrokeLayer::View& a, const PtsStrokeLayer::View& b)
{
    return a.ratio == b.ratio && a.photo == b.photo && qFuzzyCompare(a.scale.x(), b.scale.x()) &&
           qFuzzyCompare(a.scale.y(), b.scale.y());
}

// `box`, drawn for `from`, where it lands in `to`.
QRectF carried(const QRectF& box, const PtsStrokeLayer::View& from, const PtsStrokeLayer::View& to)
{
    const auto move = [&](const QPointF& point) {
        return QPointF((point.x() - from.origin.x()) / from.scale.x() * to.scale.x() + to.origin.x(),
                       (point.y() - from.origin.y()) / from.scale.y() * to.scale.y() + to.origin.y());
    };
    return QRectF(move(box.topLeft()), move(box.bottomRight()));
}

// The strokes' reach, in photo pixels.
QRectF reachOf(const QList<Stroke>& strokes, qsizetype from = 0)
{
    QRectF reach;
    for (qsizetype i = from; i < strokes.size(); ++i) {
        const qreal half = strokes.at(i).size / 2;
        for (const QPointF& point : strokes.at(i).points)
            reach |= QRectF(point.x() - half, point.y() - half, 2 * half, 2 * half);
    }
    return reach;
}

// What of the canvas holds the photo or a stroke (whose reach is `reach`, in photo pixels).
QRectF contentBox(const PtsStrokeLayer::View& view, const QRectF& reach)
{
    QRectF box = view.photoBox();
    if (!reach.isNull())
        box |= QRectF(view.map(reach.topLeft()), view.map(reach.bottomRight()))
                   .adjusted(-kSmoothing, -kSmoothing, kSmoothing, kSmoothing);
    return box;
}

// `box` widened to whole device pixels.
QRectF aligned(const QRectF& box, qreal ratio)
{
    const QRect device = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect();
    return {QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio};
}

qint64 pixelsOf(const QRectF& box, qreal ratio)
{
    return qint64(std::ceil(box.width() * ratio)) * qint64(std::ceil(box.height() * ratio));
}

} // namespace

void PtsStrokeLayer::paintStroke(QPainter& painter, const Stroke& stroke, const View& view,
                                 const QRectF& within)
{
    const QColor colour = stroke.erase ? QColor(0, 0, 0, int(255 * 0.6)) : QColor(255, 255, 255, 128);
    const qreal width = strokeWidth(stroke, view);
    if (stroke.points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(view.map(stroke.points.first()), width / 2, width / 2);
        return;
    }
    // One path, so that where its segments overlap the colour is laid once; segments that cannot reach
    // `within` are left out (their round ends and joins reach half the width, and a pixel of smoothing).
    const qreal reach = width / 2 + kSmoothing;
    QPainterPath path;
    bool joined = false;
    QPointF previous = view.map(stroke.points.first());
    for (qsizetype i = 1; i < stroke.points.size(); ++i) {
        const QPointF next = view.map(stroke.points.at(i));
        const bool reaches =
            within.isNull() ||
            QRectF(previous, next).normalized().adjusted(-reach, -reach, reach, reach).intersects(within);
        if (reaches) {
            if (!joined)
                path.moveTo(previous);
            path.lineTo(next);
        }
        joined = reaches;
        previous = next;
    }
    if (path.isEmpty())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * 0.9)), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
}

QRectF PtsStrokeLayer::boxFor(const View& view, const QRectF& reach)
{
    QRectF box = aligned(contentBox(view, reach).adjusted(-kMargin, -kMargin, kMargin, kMargin), view.ratio);
    if (pixelsOf(box, view.ratio) > kLargestPixels) {
        // Too large to hold whole at this scale: the part in view, with half a view around it if that fits.
        const QRectF around = view.area.adjusted(-view.area.width() / 2, -view.area.height() / 2,
                                                 view.area.width() / 2, view.area.height() / 2);
        const QRectF near = aligned(box & around, view.ratio);
        box = pixelsOf(near, view.ratio) <= kLargestPixels ? near : aligned(box & view.area, view.ratio);
    }
    return box;
}

QImage PtsStrokeLayer::render(const QList<Stroke>& strokes, const View& view, const QRectF& box)
{
    QImage image(QSizeF(box.size() * view.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(view.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-box.topLeft());
    for (const Stroke& stroke : strokes)
        paintStroke(painter, stroke, view);
    return image;
}

bool PtsStrokeLayer::covers(const Picture& picture, const View& view, const QRectF& reach)
{
    const QRectF needed = contentBox(view, reach) & view.area;
    return needed.isEmpty() ||
           carried(picture.box, picture.view, view).adjusted(-0.01, -0.01, 0.01, 0.01).contains(needed);
}

bool PtsStrokeLayer::fits(const Picture& picture, const View& view, const QRectF& reach)
{
    if (picture.image.isNull() || !sameScale(picture.view, view))
        return false;
    const QPointF shift = (view.origin - picture.view.origin) * view.ratio;
    return nearWhole(shift.x()) && nearWhole(shift.y()) && covers(picture, view, reach);
}

bool PtsStrokeLayer::sameStrokes(const QList<Stroke>& drawn, const QList<Stroke>& strokes, qsizetype count)
{
    if (strokes.size() < count || drawn.size() < count)
        return false;
    for (qsizetype i = 0; i < count; ++i)
        if (strokes.at(i).points.constData() != drawn.at(i).points.constData() ||
            strokes.at(i).size != drawn.at(i).size || strokes.at(i).erase != drawn.at(i).erase)
            return false;
    return true;
}

void PtsStrokeLayer::drawInto(Picture& picture, const QList<Stroke>& strokes, qsizetype from)
{
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-picture.box.topLeft());
    for (qsizetype i = from; i < strokes.size(); ++i)
        paintStroke(painter, strokes.at(i), picture.view);
    picture.strokes = strokes;
}

void PtsStrokeLayer::drawNow(const View& view)
{
    // What a worker draws, or waits to draw, is for an older view.
    ++generation_;
    waiting_.reset();
    const QRectF box = boxFor(view, reach_);
    shown_ = Picture{render(strokes_, view, box), view, box, strokes_};
    drawnHere_ += int(strokes_.size());
}

void PtsStrokeLayer::sync(const QList<Stroke>& strokes, const View& view)
{
    if (!sameStrokes(strokes_, strokes, strokes_.size())) {
        // Cleared or replaced: nothing drawn so far holds, nor what a worker is drawing.
        clear();
        strokes_ = strokes;
        reach_ = reachOf(strokes);
        if (!strokes.isEmpty())
            drawNow(view);
        return;
    }
    if (strokes.size() > strokes_.size()) {
        const qsizetype from = strokes_.size();
        strokes_ = strokes;
        reach_ |= reachOf(strokes, from);
        if (!shown_.image.isNull() && covers(shown_, shown_.view, reach_)) {
            drawInto(shown_, strokes, from);
            drawnHere_ += int(strokes.size() - from);
        } else {
            // The first stroke, or one past what the picture holds.
            drawNow(view);
        }
    }
    if (strokes_.isEmpty() || fits(shown_, view, reach_) || nothingNear(view)) {
        // A view waiting for the worker is older than this one, which needs no drawing.
        waiting_.reset();
        return;
    }
    if (!covers(shown_, view, reach_)) {
        // Moved past the part held (only when the photo is too large to hold whole at this scale).
        drawNow(view);
        return;
    }
    renderAway(view);
}

void PtsStrokeLayer::renderAway(const View& view)
{
    waiting_ = view;
    if (!rendering_)
        renderWaiting();
}

QCoro::Task<void> PtsStrokeLayer::renderWaiting()
{
    const QPointer<PtsStrokeLayer> self(this);
    rendering_ = true;
    while (waiting_) {
        const View view = *std::exchange(waiting_, std::nullopt);
        // The picture that arrived meanwhile may be the one asked for.
        if (strokes_.isEmpty() || fits(shown_, view, reach_))
            continue;
        const int generation = generation_;
        Picture picture{QImage(), view, boxFor(view, reach_), strokes_};
        // Named, not a temporary in the co_await: g++ 12 would destroy that twice.
        std::function<void()> draw = [&picture, observer = workerObserver_,
                                      drawingOnWorkers = drawingOnWorkers_] {
            const int drawing = ++*drawingOnWorkers;
            if (observer)
                observer(drawing);
            picture.image = render(picture.strokes, picture.view, picture.box);
            --*drawingOnWorkers;
        };
        co_await WorkerThread::run(std::move(draw));
        if (!self)
            co_return;
        if (generation != generation_ || picture.image.isNull())
            continue;
        // Kept only while it covers what is asked for next: until that arrives it is shown in its place.
        if (waiting_ && !covers(picture, *waiting_, reach_))
            continue;
        // Strokes finished meanwhile were drawn into the picture shown; they go into this one too.
        if (strokes_.size() > picture.strokes.size()) {
            const qsizetype from = picture.strokes.size();
            if (!covers(picture, view, reach_)) {
                // A stroke past this picture's box was drawn with a new picture meanwhile.
                emit changed();
                continue;
            }
            drawInto(picture, strokes_, from);
            drawnHere_ += int(strokes_.size() - from);
        }
        shown_ = std::move(picture);
        emit changed();
    }
    rendering_ = false;
}

void PtsStrokeLayer::draw(QPainter& painter, const View& view, const QRect& exposed) const
{
    if (shown_.image.isNull() || strokes_.isEmpty())
        return;
    // Only where strokes lie: the rest of the picture is clear.
    const QRectF strokes = QRectF(view.map(reach_.topLeft()), view.map(reach_.bottomRight()))
                               .adjusted(-kSmoothing - 1, -kSmoothing - 1, kSmoothing + 1, kSmoothing + 1);
    const QRect within = strokes.toAlignedRect() & exposed;
    if (within.isEmpty())
        return;
    painter.save();
    const qreal ratio = shown_.image.devicePixelRatio();
    if (sameScale(shown_.view, view)) {
        const QRectF target = shown_.box.translated(view.origin - shown_.view.origin);
        const QRectF part = target & QRectF(within);
        if (!part.isEmpty())
            painter.drawImage(part, shown_.image,
                              QRectF((part.topLeft() - target.topLeft()) * ratio, part.size() * ratio));
    } else {
        // Drawn for another scale: shown scaled until the picture for this one arrives.
        painter.setClipRect(within);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(view.origin);
        painter.scale(view.scale.x() / shown_.view.scale.x(), view.scale.y() / shown_.view.scale.y());
        painter.translate(-shown_.view.origin);
        painter.drawImage(shown_.box.topLeft(), shown_.image);
    }
    painter.restore();
}

void PtsStrokeLayer::clear()
{
    ++generation_;
    waiting_.reset();
    shown_ = Picture{};
    strokes_.clear();
    reach_ = QRectF();
}

bool PtsStrokeLayer::settled(const View& view) const
{
    return !rendering_ && (strokes_.isEmpty() || fits(shown_, view, reach_) || nothingNear(view));
}

} // namespace velantis

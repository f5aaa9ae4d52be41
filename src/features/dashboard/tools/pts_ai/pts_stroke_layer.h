#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/tools/pts_ai/stroke.h"

class QPainter;

namespace velantis {

// The finished brush strokes drawn once into a transparent picture of their own, at the scale the
// canvas shows them, so that a paint only lays that picture over the photo.
//
// The picture is drawn for one view (where photo pixels land on the canvas, and how large) and covers
// the whole photo at that scale, and any stroke drawn past its edge, so a pan by whole device pixels shows it
// exactly where it is. After a zoom, a resize or a pan by a fraction of a pixel it is shown scaled or shifted
// at once and drawn again for the new view on a worker thread; changed() says when that picture has arrived.
// One picture at a time is drawn on a worker: a view asked for meanwhile waits, in place of any that
// waited before it, and a picture drawn here meanwhile makes the worker's one stale, which is dropped.
// A stroke added meanwhile is drawn into both. Where nothing of the photo or the strokes is near the
// view, no picture is drawn. Strokes are drawn exactly as the canvas draws the stroke in
// progress (same path, width, colours and smoothing), so a stroke keeps its look when it is finished.
// Where the photo at the shown scale would need a picture past kLargestPixels, only the part in view
// with a margin is drawn; a pan out of it draws the layer again on the spot.
//
// UI thread only; the drawing functions are pure and thread-safe.
class PtsStrokeLayer final : public QObject {
    Q_OBJECT
public:
    // 64 MB of pixels: a photo zoomed five times in the canvas of a 1280 × 720 window fits.
    static constexpr qint64 kLargestPixels = 16LL * 1024 * 1024;

    // Where the photo's pixels land on the canvas: a pixel p is drawn at p * scale + origin (canvas
    // units), `ratio` device pixels to a unit; `area` is the canvas's box.
    struct View {
        QPointF scale;
        QPointF origin;
        qreal ratio = 1;
        QRectF area;
        QSizeF photo;

        QPointF map(const QPointF& pixel) const
        {
            return {pixel.x() * scale.x() + origin.x(), pixel.y() * scale.y() + origin.y()};
        }
        // The photo's box on the canvas.
        QRectF photoBox() const { return QRectF(map({0, 0}), map({photo.width(), photo.height()})); }
        bool operator==(const View&) const = default;
    };

    explicit PtsStrokeLayer(QObject* parent = nullptr) : QObject(parent) {}

    // `stroke` as the canvas shows it through `view`; with `within`, only its segments that reach that
    // box (canvas units).
    static void paintStroke(QPainter& painter, const Stroke& stroke, const View& view,
                            const QRectF& within = {});
    // The width `stroke` is shown at through `view`.
    static qreal strokeWidth(const Stroke& stroke, const View& view) { return stroke.size * view.scale.x(); }

    // Brings the picture to `strokes` seen through `view`: strokes added since are drawn into it, a
    // list that did not just grow is drawn again, and a view it does not fit exactly is asked of a
    // worker.
    void sync(const QList<Stroke>& strokes, const View& view);
    // Lays the picture over `painter` (a painter of the canvas) for `view`, within `exposed`.
    void draw(QPainter& painter, const View& view, const QRect& exposed) const;
    // Drops the picture and any drawing under way.
    void clear();

    // Whether the picture shows `view` exactly and no drawing is under way.
    bool settled(const View& view) const;
    // How many strokes were drawn on this thread: each finished stroke once, whatever the views.
    int strokesDrawnHere() const { return drawnHere_; }

    // Called on the worker as each picture of this layer starts to be drawn there, with how many of
    // this layer's pictures are then being drawn on workers (that one included); it may hold the
    // drawing there. A drawing calls the observer that was set when it started, by a copy of its own:
    // what the observer holds must live until the drawings it was given to have ended.
    using WorkerObserver = std::function<void(int drawing)>;
    void setWorkerObserver(WorkerObserver observer) { workerObserver_ = std::move(observer); }

signals:
    // A picture drawn on a worker has arrived: the canvas should show it.
    void changed();

private:
    // A picture and what it shows: `box` is the part of the canvas it covers in `view`, aligned to
    // device pixels.
    struct Picture {
        QImage image;
        View view;
        QRectF box;
        QList<Stroke> strokes;
    };

    // The box the picture for `view` covers, with strokes reaching `reach` (photo pixels).
    static QRectF boxFor(const View& view, const QRectF& reach);
    static QImage render(const QList<Stroke>& strokes, const View& view, const QRectF& box);
    // Whether `picture`, carried into `view`, holds every stroke and the photo there is in view.
    static bool covers(const Picture& picture, const View& view, const QRectF& reach);
    // Whether `picture` shows `view` exactly: same scale, moved by whole device pixels, covering.
    static bool fits(const Picture& picture, const View& view, const QRectF& reach);
    static bool sameStrokes(const QList<Stroke>& drawn, const QList<Stroke>& strokes, qsizetype count);
    // Whether `view` needs no picture: nothing that would be drawn is near it.
    bool nothingNear(const View& view) const { return boxFor(view, reach_).isEmpty(); }
    void drawInto(Picture& picture, const QList<Stroke>& strokes, qsizetype from);
    // Draws every stroke again for `view`, here and now.
    void drawNow(const View& view);
    // Has the picture for `view` drawn on a worker, after the one being drawn there.
    void renderAway(const View& view);
    QCoro::Task<void> renderWaiting();

    Picture shown_;
    QList<Stroke> strokes_;
    // Where the strokes reach, in photo pixels.
    QRectF reach_;
    // A picture is being drawn on a worker.
    bool rendering_ = false;
    // The view to draw for once the worker is free.
    std::optional<View> waiting_;
    // Moves on whenever the picture is drawn here or dropped: a worker's picture of an older generation
    // is stale.
    int generation_ = 0;
    int drawnHere_ = 0;
    WorkerObserver workerObserver_;
    // This layer's pictures being drawn on workers, shared with the drawings: one may end after the layer.
    std::shared_ptr<std::atomic<int>> drawingOnWorkers_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace velantis

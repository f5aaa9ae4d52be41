// The photo workspace's stroke layer and its workers: a view with nothing near it is not drawn, and
// however quickly the views change, one picture at a time is drawn on a worker and the last view is
// the one shown; a layer's observer sees that layer's workers only.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "features/dashboard/tools/pts_ai/pts_stroke_layer.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// A 24-megapixel photo in a 1600 × 1000 canvas at two device pixels a unit: from zoom 2 on, the
// picture is too large to hold whole and covers only the part in view.
constexpr QSizeF kPhoto(6000, 4000);
constexpr QRectF kArea(0, 0, 1600, 1000);
constexpr qreal kRatio = 2;

// The view the canvas has at `zoom` (about the canvas's centre) and `pan`: the photo fits the canvas
// at zoom 1.
PtsStrokeLayer::View viewAt(qreal zoom, QPointF pan = {})
{
    PtsStrokeLayer::View view;
    view.ratio = kRatio;
    view.area = kArea;
    view.photo = kPhoto;
    const qreal fit = std::min(kArea.width() / kPhoto.width(), kArea.height() / kPhoto.height());
    const QPointF fittedCorner((kArea.width() - kPhoto.width() * fit) / 2,
                               (kArea.height() - kPhoto.height() * fit) / 2);
    const QPointF centre = kArea.center();
    view.scale = QPointF(fit, fit) * zoom;
    view.origin = centre + pan + (fittedCorner - centre) * zoom;
    return view;
}

// Two strokes around the photo's centre, which stays in view at every zoom about the centre.
QList<Stroke> strokes()
{
    return {Stroke{{{2600, 1800}, {3000, 2050}, {3400, 1900}}, 90, false},
            Stroke{{{2900, 1700}, {3050, 2300}}, 140, true}};
}

// The canvas's picture of `strokes` through `view`, drawn by `paint`.
QImage canvasImage(const std::function<void(QPainter&)>& paint)
{
    QImage image((kArea.size() * kRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest =
                std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
    return largest;
}

// Watches a layer's workers: counts the pictures started there and the most the layer draws there at
// once; while held, each stays on its worker until let go, so that drawings can only overlap if more
// than one starts.
class WorkerWatch {
public:
    explicit WorkerWatch(PtsStrokeLayer& layer)
    {
        layer.setWorkerObserver([this](int drawing) {
            ++started;
            int most = mostAtOnce.load();
            while (drawing > most && !mostAtOnce.compare_exchange_weak(most, drawing)) {
            }
            std::unique_lock lock(mutex_);
            letGo_.wait(lock, [this] { return !holding_; });
        });
    }

    void hold(bool on)
    {
        {
            const std::lock_guard lock(mutex_);
            holding_ = on;
        }
        letGo_.notify_all();
    }

    std::atomic<int> started{0};
    std::atomic<int> mostAtOnce{0};

private:
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool holding_ = false;
};

class PtsStrokeLayerWorkers : public ::testing::Test {
protected:
    void TearDown() override
    {
        watch.hold(false);
        // No worker may still reach the watch when it goes.
        EXPECT_TRUE(QTest::qWaitFor([this] { return layer.settled(lastView); }, kWaitMs));
    }

    void sync(const QList<Stroke>& drawn, const PtsStrokeLayer::View& view)
    {
        lastView = view;
        layer.sync(drawn, view);
    }

    PtsStrokeLayer layer;
    WorkerWatch watch{layer};
    PtsStrokeLayer::View lastView;
};

TEST_F(PtsStrokeLayerWorkers, AViewWithNothingNearItStartsNoWorker)
{
    const QList<Stroke> drawn = strokes();
    sync(drawn, viewAt(1));
    ASSERT_EQ(watch.started, 0) << "the first strokes are drawn here";

    // Zoomed in five times with the photo panned far out of view: every sync (each paint makes one)
    // leaves the picture as it is.
    const PtsStrokeLayer::View away = viewAt(5, {12000, 0});
    for (int paint = 0; paint < 5; ++paint) {
        sync(drawn, away);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(watch.started, 0);
    EXPECT_TRUE(layer.settled(away));

    // Back in view at that zoom, the picture for it is drawn on a worker.
    const PtsStrokeLayer::View back = viewAt(5);
    sync(drawn, back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer.settled(back); }, kWaitMs));
    EXPECT_EQ(watch.started, 1);
}

// The wheel turned quickly back and forth: steps past what the picture held are drawn here at once,
// the others asked of a worker while the first one asked for is still drawing there.
TEST_F(PtsStrokeLayerWorkers, TenQuickZoomStepsNeverDrawMoreThanOnePictureOnWorkersAndEndOnTheLast)
{
    const QList<Stroke> drawn = strokes();
    sync(drawn, viewAt(2));
    watch.hold(true);
    const qreal zooms[] = {2.5, 2, 1.6, 2, 2.5, 2, 1.6, 1.28, 1.6, 2.5};
    for (const qreal zoom : zooms) {
        sync(drawn, viewAt(zoom));
        QCoreApplication::processEvents();
    }
    EXPECT_GE(watch.started, 1);
    watch.hold(false);
    const bool settled = QTest::qWaitFor([&] { return layer.settled(lastView); }, kWaitMs);
    EXPECT_EQ(watch.mostAtOnce, 1);
    ASSERT_TRUE(settled) << "the last view is drawn";

    // What shows is the last view, as drawn directly.
    const QImage shown =
        canvasImage([&](QPainter& painter) { layer.draw(painter, lastView, kArea.toRect()); });
    const QImage direct = canvasImage([&](QPainter& painter) {
        for (const Stroke& stroke : drawn)
            PtsStrokeLayer::paintStroke(painter, stroke, lastView);
    });
    EXPECT_LE(largestChannelDifference(shown, direct), 2);
}

// Two canvases in one process, each drawing a picture on a worker at the same moment: each layer
// watches and counts its own drawings only.
TEST_F(PtsStrokeLayerWorkers, TwoLayersDrawingAtOnceEachSeeOnlyTheirOwnWorkers)
{
    PtsStrokeLayer other;
    WorkerWatch otherWatch(other);
    const QList<Stroke> drawn = strokes();
    sync(drawn, viewAt(1));
    other.sync(drawn, viewAt(1));
    watch.hold(true);
    otherWatch.hold(true);
    // A zoom within what the picture holds is drawn on a worker; both stay there until let go.
    sync(drawn, viewAt(1.25));
    other.sync(drawn, viewAt(1.25));
    const bool bothDrawing =
        QTest::qWaitFor([&] { return watch.started == 1 && otherWatch.started == 1; }, kWaitMs);
    watch.hold(false);
    otherWatch.hold(false);
    ASSERT_TRUE(bothDrawing);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return layer.settled(lastView) && other.settled(viewAt(1.25)); }, kWaitMs));
    EXPECT_EQ(watch.started, 1);
    EXPECT_EQ(otherWatch.started, 1);
    EXPECT_EQ(watch.mostAtOnce, 1) << "the other layer's drawing is not this layer's";
    EXPECT_EQ(otherWatch.mostAtOnce, 1);
}

} // namespace
} // namespace velantis::test

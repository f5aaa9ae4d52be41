// The photo workspace's brush on a 12-megapixel photo, as the window draws it at 1280 x 720 (offscreen):
// strokes of 40 points each are drawn with mouse events; after 10, 100 and 200 strokes it prints what
// a whole repaint of the canvas costs, and what one mouse move of the next stroke costs with its paint
// (median and worst), and what the first paint after a pan, a zoom step and a resize of the window
// costs (median and worst of several, each from a settled canvas), with the time until the strokes
// show as drawn for the new view. Then a run of "Áp dụng AI" held for three seconds and a drag of the
// compare divider across the canvas at zoom 1: the longest UI-thread turn of each, as the UI thread's
// own processor time (and on the wall). Goal: a paint under 8 ms whatever the number of strokes; no
// turn over 16 ms, the first pans after the photo was loaded judged on the median of their paints.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench_support.h"
#include "stall_meter.h"

#include "core/account/charge_outcome.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_canvas.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "ui/apply_theme.h"

namespace {

using velantis::ChargeOutcome;
using velantis::PtsCanvas;
using velantis::bench::loopUntil;
using velantis::bench::median;
using velantis::bench::pump;

QByteArray photo(const QSize& size, int seed)
{
    return velantis::bench::photoLike(size, seed, "JPG");
}

void send(PtsCanvas* canvas, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

// The points of stroke `n`: a wavy line of 40 points across part of the photo.
std::vector<QPointF> strokePoints(const QRectF& photo, int n)
{
    std::vector<QPointF> points;
    const double y = photo.top() + photo.height() * (0.05 + 0.9 * ((n * 37) % 100) / 100.0);
    const double x = photo.left() + photo.width() * (0.05 + 0.5 * ((n * 53) % 100) / 100.0);
    for (int i = 0; i < 40; ++i)
        points.emplace_back(x + i * photo.width() * 0.01, y + 12 * std::sin(i * 0.4 + n));
    return points;
}

struct MoveCost {
    double median = 0;
    double worst = 0;
};

// Draws stroke `n`; with `timed`, each move is timed with the paint it asks for.
MoveCost drawStroke(PtsCanvas* canvas, int n, bool timed)
{
    const std::vector<QPointF> points = strokePoints(canvas->photoRect(), n);
    send(canvas, QEvent::MouseButtonPress, points.front());
    QCoreApplication::processEvents();
    std::vector<double> moves;
    for (std::size_t i = 1; i < points.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        send(canvas, QEvent::MouseMove, points[i]);
        QCoreApplication::processEvents();
        if (timed)
            moves.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    send(canvas, QEvent::MouseButtonRelease, points.back());
    QCoreApplication::processEvents();
    MoveCost cost;
    if (!moves.empty()) {
        cost.median = median(moves);
        cost.worst = *std::max_element(moves.begin(), moves.end());
    }
    return cost;
}

double wholePaintMs(PtsCanvas* canvas)
{
    std::vector<double> paints;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer timer;
        timer.start();
        canvas->repaint();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(paints);
}

constexpr int kViewMoves = 8;

// Times the first paint of the canvas after each of kViewMoves view changes made by `change`, as the
// UI thread's own processor time (a drawing left to a worker competes with it on the wall clock),
// letting the canvas settle (any work it left for later) before the next.
struct ViewCost {
    MoveCost paint;
    MoveCost wall;
    // From the first paint until the strokes show as drawn for the new view (median, wall clock).
    double settledMs = 0;
    // The first of them (UI thread's time).
    double first = 0;
};

template <typename Change> ViewCost timedFirstPaints(PtsCanvas* canvas, const Change& change)
{
    std::vector<double> paints;
    std::vector<double> walls;
    std::vector<double> settled;
    for (int i = 0; i < kViewMoves; ++i) {
        change(i);
        QElapsedTimer timer;
        timer.start();
        const double cpu = velantis::bench::StallMeter::threadCpuMs();
        canvas->repaint();
        paints.push_back(velantis::bench::StallMeter::threadCpuMs() - cpu);
        walls.push_back(double(timer.nsecsElapsed()) / 1e6);
        loopUntil([&] { return canvas->strokesSettled(); }, 5000);
        settled.push_back(double(timer.nsecsElapsed()) / 1e6);
        pump(20);
    }
    return {{median(paints), *std::max_element(paints.begin(), paints.end())},
            {median(walls), *std::max_element(walls.begin(), walls.end())},
            median(settled),
            paints.front()};
}

QTimer* gRunGate = nullptr;
bool gReleased = false;
QByteArray gResult;

QCoro::Task<std::optional<QByteArray>> heldRun(std::optional<QByteArray>, QString, QString)
{
    // The masked photo is made first, off the UI thread: the gate may have opened before.
    if (!gReleased)
        co_await qCoro(gRunGate, &QTimer::timeout);
    co_return gResult;
}

QCoro::Task<int> credits()
{
    co_return 1000;
}

QCoro::Task<ChargeOutcome> charged(QString, QString, QString)
{
    co_return ChargeOutcome::Paid;
}

QCoro::Task<QString> saved(QByteArray, QString)
{
    co_return QStringLiteral("/dev/null");
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());

    QTimer gate;
    gate.setSingleShot(true);
    gRunGate = &gate;
    gResult = photo({4000, 3000}, 7);

    velantis::OneClickServices services;
    services.getCredits = credits;
    services.ptsPrice = [](const QString&) { return qint64(10); };
    services.processPtsAi = heldRun;
    services.deductForPtsAi = charged;
    services.isLocked = [] { return false; };
    services.uid = [] { return QStringLiteral("bench"); };
    services.saveToGallery = saved;

    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page =
        new velantis::PtsAiWorkspace(*velantis::findPtsTool(QStringLiteral("inpaint")), services, [] {});
    layout->addWidget(page);
    window.show();
    pump(300);
    velantis::PtsAiWorkspaceState& workspace = *page->state();
    PtsCanvas* canvas = page->canvas();

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(photo({4000, 3000}, 3)) < 0) {
            std::fprintf(stderr, "pts_brush_bench: cannot write the photo\n");
            return 1;
        }
    }
    workspace.loadFile(path);
    if (!loopUntil([&] { return workspace.inputBytes.has_value(); })) {
        std::fprintf(stderr, "pts_brush_bench: the photo never showed\n");
        return 1;
    }
    pump(200);
    std::printf("12 MP photo (%dx%d, shown from %dx%d), canvas %dx%d\n", workspace.photoSize.width(),
                workspace.photoSize.height(), workspace.photoImage.width(), workspace.photoImage.height(),
                canvas->width(), canvas->height());

    const auto firstPaints = [&](const auto& change) { return timedFirstPaints(canvas, change); };
    int drawn = 0;
    // The pans of the first round, the first ones after the photo was loaded.
    std::optional<ViewCost> firstPans;
    std::vector<double> viewMedians;
    for (const int target : {10, 100, 200}) {
        while (drawn < target - 1)
            drawStroke(canvas, drawn++, false);
        const MoveCost move = drawStroke(canvas, drawn++, true);
        pump(20);
        const double whole = wholePaintMs(canvas);
        // The first paint after each kind of view change, from a settled canvas each time.
        const ViewCost pan = firstPaints([&](int i) { workspace.panBy({i % 2 == 0 ? 24.0 : -24.0, 0}); });
        const ViewCost zoom = firstPaints([&](int i) { workspace.pinch(i % 2 == 0 ? 1.25 : 0.8, {}); });
        const ViewCost resize = firstPaints([&](int i) {
            // Laid out, and the rest of the window drawn, with the canvas's updates held: the paint
            // timed is the canvas's first at the new size.
            const QSize before = canvas->size();
            canvas->setUpdatesEnabled(false);
            window.resize(i % 2 == 0 ? QSize(1200, 680) : QSize(1280, 720));
            loopUntil([&] { return canvas->size() != before; }, 2000);
            pump(30);
            canvas->setUpdatesEnabled(true);
        });
        if (!firstPans)
            firstPans = pan;
        for (const ViewCost& cost : {pan, zoom, resize})
            viewMedians.push_back(cost.paint.median);
        std::printf("after %3d strokes: whole canvas paint %.2f ms (median of 15); a brush move with its "
                    "paint %.3f ms median, %.2f ms worst of 39\n",
                    int(workspace.strokes.size()), whole, move.median, move.worst);
        for (const auto& [name, cost] : {std::pair{"pan", pan}, {"zoom step", zoom}, {"resize", resize}})
            std::printf("  first paint after a %-9s %.2f ms median, %.2f ms worst of %d (UI thread's time); "
                        "on the wall %.2f / %.2f ms; strokes as drawn for the new view after %.1f ms\n",
                        name, cost.paint.median, cost.paint.worst, kViewMoves, cost.wall.median,
                        cost.wall.worst, cost.settledMs);
    }

    velantis::bench::StallMeter meter;
    workspace.setDescription(QStringLiteral("xóa vật thể"));
    meter.start();
    workspace.process();
    if (!loopUntil([&] { return workspace.processing; })) {
        std::fprintf(stderr, "pts_brush_bench: the run never started\n");
        return 1;
    }
    pump(3000);
    meter.stop();
    const double runningBusy = meter.longestCpu().cpuMs;
    std::printf("running page (3 s, progress ticks and the pulse): longest UI turn %.2f ms busy (%.2f ms on "
                "the wall)\n",
                runningBusy, meter.longestWall().wallMs);

    gReleased = true;
    gate.start(0);
    if (!loopUntil([&] { return workspace.showsCompare() && !workspace.resultImage.isNull(); })) {
        std::fprintf(stderr, "pts_brush_bench: the result never showed\n");
        return 1;
    }
    pump(300);
    const double y = canvas->height() / 2.0;
    double x = canvas->dividerX();
    meter.start();
    send(canvas, QEvent::MouseButtonPress, {x, y});
    // Across to the right edge and back to the left one, 4 pixels a move, one move a turn.
    for (const int direction : {1, -1}) {
        const double end = direction > 0 ? canvas->width() - 4.0 : 4.0;
        while ((end - x) * direction > 0) {
            x += 4 * direction;
            send(canvas, QEvent::MouseMove, {x, y});
            QCoreApplication::processEvents();
        }
    }
    send(canvas, QEvent::MouseButtonRelease, {x, y});
    pump(50);
    meter.stop();
    const double dragBusy = meter.longestCpu().cpuMs;
    std::printf("compare divider drag (zoom 1): longest UI turn %.2f ms busy (%.2f ms on the wall)\n",
                dragBusy, meter.longestWall().wallMs);
    const double views = *std::max_element(viewMedians.begin(), viewMedians.end());
    const double firstPan = firstPans->paint.median;
    std::printf("the first pans after the photo was loaded: %.2f ms median, %.2f ms worst of %d (UI thread's "
                "time), the process's very first %.2f ms (one figure a process); the view changes' medians "
                "at most %.2f ms\n",
                firstPan, firstPans->paint.worst, kViewMoves, firstPans->first, views);
    std::printf("goal: a paint under 8 ms (medians: %s); no UI turn over 16 ms (first pans' median, running "
                "page, divider: %s)\n",
                views < 8 ? "meets" : "MISSES",
                std::max({firstPan, runningBusy, dragBusy}) <= 16 ? "meets" : "MISSES");
    return 0;
}

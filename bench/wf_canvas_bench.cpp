// The workflow canvas's frame time: 500 cards and 600 wires painted into a 1600 x 1000 image at zoom
// 0.3, 1.0 and 3.0 by the canvas painter, beside a graphics-view baseline drawing the same scene
// (same card frames, titles, pictures, cubic wires with arrow heads, same render hints). Prints the
// median of 31 frames of each and their ratio, and a goal line saying for each zoom whether the ratio
// is at most 1.0. The two take turns frame by frame, so that other work on the machine weighs on both
// alike. Also printed, without a goal: the first frame far out after a zoom step (the cards drawn
// anew), a frame with 100 animated wires, and the process's CPU use over 3 s with the whole workflow
// screen showing 500 cards and no run going (the goal there: at most 1 %).
//   build/release/bin/bench/velantis_wf_canvas_bench
//   build/release/bin/bench/velantis_wf_canvas_bench --profile 0.3 [graphicsview]   (300 frames of
//   one side alone, for a profiler)
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"

namespace {

using namespace velantis;

constexpr int kNodes = 500;
constexpr int kWires = 600;
constexpr int kFrames = 31;
const QSize kFrame(1600, 1000);

QByteArray picture(int seed)
{
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// 25 columns by 20 rows; one card in five holds a picture; wires run to the next columns.
void buildGraph(WfState& graph, int animated)
{
    const QList<WfBlueprint>& types = WfBlueprint::catalogue();
    for (int i = 0; i < kNodes; ++i) {
        const WfBlueprint& type = types[(i * 7) % types.size()];
        auto node = std::make_shared<WfNode>(QStringLiteral("n%1").arg(i), type,
                                             QPointF(60 + (i % 25) * 260, 60 + (i / 25) * 240));
        if (i % 5 == 0 && !type.id.startsWith(QLatin1String("upload")) && type.id != QLatin1String("note"))
            node->outputBytes = picture(i);
        graph.addNode(node);
    }
    int made = 0;
    for (int i = 0; made < kWires; i = (i + 1) % kNodes) {
        const int to = (i + 1 + made % 3 * 25) % kNodes;
        graph.addConnection({QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(to)});
        ++made;
    }
    for (int i = 0; i < animated; ++i)
        graph.node(graph.persistConns()[i].to)->running = true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Draw = std::function<void(QPainter&)>;

double timeFrame(QImage& target, const Draw& draw)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&target);
    draw(painter);
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

// The median frame time of each drawing, the drawings taking turns.
std::vector<double> timeFrames(const std::vector<Draw>& draws)
{
    QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::vector<double>> times(draws.size());
    for (int i = 0; i < kFrames + 2; ++i) {
        for (std::size_t d = 0; d < draws.size(); ++d) {
            const double ms = timeFrame(target, draws[d]);
            // The first two frames decode pictures and lay out texts once.
            if (i >= 2)
                times[d].push_back(ms);
        }
    }
    std::vector<double> medians;
    for (const auto& each : times)
        medians.push_back(median(each));
    return medians;
}

double timeFrames(const Draw& draw)
{
    return timeFrames(std::vector<Draw>{draw})[0];
}

// The same scene as graphics items: rounded card frames, titles, pictures and cubic wires with arrows.
void buildScene(QGraphicsScene& scene, const WfState& graph)
{
    QFont title;
    title.setPixelSize(11);
    title.setBold(true);
    for (const auto& node : graph.persistNodes()) {
        const QSizeF size = node->nodeSize();
        QPainterPath frame;
        frame.addRoundedRect(QRectF(QPointF(), size), 12, 12);
        auto* card = scene.addPath(frame, QPen(QColor(0xE8, 0xE4, 0xDD), 1), Qt::white);
        card->setPos(node->position);
        auto* text = new QGraphicsSimpleTextItem(node->blueprint.name, card);
        text->setFont(title);
        text->setPos(56, 30);
        if (node->outputBytes) {
            QImage image = QImage::fromData(*node->outputBytes)
                               .scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            auto* pixmap = new QGraphicsPixmapItem(QPixmap::fromImage(image), card);
            pixmap->setScale(0.5);
            pixmap->setPos(11, 26);
            pixmap->setTransformationMode(Qt::SmoothTransformation);
        }
    }
    for (const WfConnection& connection : graph.persistConns()) {
        const auto from = graph.node(connection.from);
        const auto to = graph.node(connection.to);
        const QPointF start = WfWireGeometry::outAnchor(*from);
        const QPointF end = WfWireGeometry::inAnchor(*to);
        QColor color = from->blueprint.color;
        color.setAlphaF(0.65);
        scene.addPath(WfWireGeometry::curve(start, end), QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath arrow;
        arrow.addPolygon(WfWireGeometry::arrowHead(end));
        scene.addPath(arrow, Qt::NoPen, color);
    }
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WfState graph;
    buildGraph(graph, 0);

    // --profile ZOOM [graphicsview]: 300 frames of one side alone, for a profiler.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--profile")) {
        WfCanvasFields fields;
        fields.zoom = arguments[2].toDouble();
        fields.pan = QPointF(-200 * fields.zoom, -150 * fields.zoom);
        WfCanvasPainter painter;
        QGraphicsScene scene;
        buildScene(scene, graph);
        const QRectF visible = WfCanvasPainter::visibleRect(QSizeF(kFrame), fields.pan, fields.zoom);
        const bool baseline = arguments.value(3) == QLatin1String("graphicsview");
        QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 300; ++i) {
            timeFrame(target, [&](QPainter& p) {
                if (!baseline) {
                    painter.paint(p, {QSizeF(kFrame), &graph, &fields, 0.3, {}});
                    return;
                }
                p.fillRect(QRect(QPoint(), kFrame), QColor(0xF5, 0xF3, 0xEF));
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                scene.render(&p, QRectF(QPointF(), QSizeF(kFrame)), visible, Qt::IgnoreAspectRatio);
            });
        }
        return 0;
    }
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    buildScene(scene, graph);
    QGraphicsView view(&scene);
    view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    view.resize(kFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    std::printf("frame of %d cards and %d wires, %dx%d, median of %d frames (ms)\n", kNodes, kWires,
                kFrame.width(), kFrame.height(), kFrames);
    std::printf("%-6s %10s %12s %7s\n", "zoom", "canvas", "graphicsview", "ratio");
    QStringList goal;
    for (const double zoom : {0.3, 1.0, 3.0}) {
        WfCanvasFields fields;
        fields.zoom = zoom;
        fields.pan = QPointF(-200 * zoom, -150 * zoom);
        WfCanvasPainter painter;
        const QRectF visible = WfCanvasPainter::visibleRect(QSizeF(kFrame), fields.pan, zoom);
        const std::vector<double> medians = timeFrames(std::vector<Draw>{
            [&](QPainter& p) {
                painter.paint(p, {QSizeF(kFrame), &graph, &fields, 0.3, {}});
            },
            [&](QPainter& p) {
                p.fillRect(QRect(QPoint(), kFrame), QColor(0xF5, 0xF3, 0xEF));
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                scene.render(&p, QRectF(QPointF(), QSizeF(kFrame)), visible, Qt::IgnoreAspectRatio);
            }});
        const double ratio = medians[0] / medians[1];
        std::printf("%-6.1f %10.2f %12.2f %7.2f\n", zoom, medians[0], medians[1], ratio);
        goal.append(QStringLiteral("%1 %2 (%3x)")
                        .arg(zoom, 0, 'f', 1)
                        .arg(ratio <= 1.0 ? QStringLiteral("meets") : QStringLiteral("MISSES"))
                        .arg(ratio, 0, 'f', 2));
    }
    std::printf("goal (ratio <= 1.0 at every zoom): %s\n", qPrintable(goal.join(QStringLiteral(", "))));

    {
        // Each Ctrl+wheel step far out draws every card in view anew once.
        WfCanvasFields fields;
        fields.pan = QPointF(-60, -45);
        WfCanvasPainter painter;
        int step = 0;
        const double frame = timeFrames([&](QPainter& p) {
            fields.zoom = ++step % 2 ? 0.3 : 0.4;
            painter.paint(p, {QSizeF(kFrame), &graph, &fields, 0.3, {}});
        });
        std::printf("first frame at a new zoom far out (0.3 and 0.4 in turn): %.2f ms\n", frame);
    }

    {
        WfState animatedGraph;
        buildGraph(animatedGraph, 100);
        WfCanvasFields fields;
        fields.zoom = 0.3;
        fields.flowPhase = 0.4;
        WfCanvasPainter painter;
        const double frame = timeFrames([&](QPainter& p) {
            painter.paint(p, {QSizeF(kFrame), &animatedGraph, &fields, 0.3, {}});
        });
        std::printf("100 animated wires (zoom 0.3, all cards in view): %.2f ms\n", frame);
    }

    {
        // The whole screen over the process-wide graph, idle.
        buildGraph(WfState::instance(), 0);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new WorkflowBuilderScreen);
        window.resize(kFrame);
        window.show();
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        const double used = cpuSeconds() - before;
        std::printf("idle screen with %d cards: %.2f %% of a core over %.1f s\n", kNodes,
                    100.0 * used / (wall.elapsed() / 1000.0), wall.elapsed() / 1000.0);
    }
    return 0;
}

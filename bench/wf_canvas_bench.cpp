// The workflow canvas's frame time: 500 cards and 600 wires painted into a 1600 x 1000 image at zoom
// 0.3, 1.0 and 3.0 by the canvas painter, beside a graphics-view baseline drawing the same scene
// (same card frames, titles, pictures, cubic wires with arrow heads, same render hints). Prints the
// median of 31 frames of each and their ratio; the goal is a ratio of at most 1.0 at every zoom.
// Also printed, without a goal: a frame with 100 animated wires, and the process's CPU use over 3 s
// with the whole workflow screen showing 500 cards and no run going (the goal there: at most 1 %).
//   build/release/bin/bench/velantis_wf_canvas_bench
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
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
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

double timeFrames(const std::function<void(QPainter&)>& draw)
{
    QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < kFrames + 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&target);
        draw(painter);
        painter.end();
        // The first two frames decode pictures and lay out texts once.
        if (i >= 2)
            times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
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
    for (const double zoom : {0.3, 1.0, 3.0}) {
        WfCanvasFields fields;
        fields.zoom = zoom;
        fields.pan = QPointF(-200 * zoom, -150 * zoom);
        WfCanvasPainter painter;
        const double ours = timeFrames([&](QPainter& p) {
            painter.paint(p, {QSizeF(kFrame), &graph, &fields, 0.3});
        });
        const QRectF visible = WfCanvasPainter::visibleRect(QSizeF(kFrame), fields.pan, zoom);
        const double theirs = timeFrames([&](QPainter& p) {
            p.fillRect(QRect(QPoint(), kFrame), QColor(0xF5, 0xF3, 0xEF));
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            scene.render(&p, QRectF(QPointF(), QSizeF(kFrame)), visible, Qt::IgnoreAspectRatio);
        });
        std::printf("%-6.1f %10.2f %12.2f %7.2f\n", zoom, ours, theirs, ours / theirs);
    }

    {
        WfState animatedGraph;
        buildGraph(animatedGraph, 100);
        WfCanvasFields fields;
        fields.zoom = 0.3;
        fields.flowPhase = 0.4;
        WfCanvasPainter painter;
        const double frame = timeFrames([&](QPainter& p) {
            painter.paint(p, {QSizeF(kFrame), &animatedGraph, &fields, 0.3});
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

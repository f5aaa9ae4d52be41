// The workflow canvas's frame time: 500 cards and 600 wires shown in a 1600 x 1000 window at zoom 0.3,
// 1.0 and 3.0, beside the graphics view a Qt developer would ship for the same picture: one item per
// card that draws its frame, shadow, picture, icons and texts and caches itself in device coordinates
// (QGraphicsItem::DeviceCoordinateCache), one path item per wire and per arrow head, and the same
// screen-fixed grid drawn as the view's background, the view drawn through its own viewport. Both are
// shown widgets and each frame is a synchronous repaint of the whole widget into the window's backing
// store, the two taking turns frame by frame so that other work on the machine weighs on both alike.
// Printed per zoom, medians of 31 frames:
//   - warm: the frame again with every cache filled;
//   - cold: the first frame after a zoom change: a frame at a tenth more zoom, untimed, then the timed
//     one, which finds no kept card picture of the canvas and no item cache of the view at its scale
//     (both keep what does not depend on the zoom: laid-out texts, read pictures);
//   - the same items drawn by scene.render() into an image (no view: the device caches are not used),
//     the setup the bench used before, for comparison only;
//   - how many pixels of the two frames agree (where both draw the same things).
// The goal line gives each ratio's worst frame beside it (the two sides' frames taken in turn, paired).
// Then: a frame with 100 animated wires (zoom 0.3, all cards in view, the flow dots moving; median and
// worst of 31), the CPU use of the idle workflow screen with 500 cards (median and worst of three 3 s
// windows), and the longest UI-thread turn while a saved workflow of 20 result cards holding
// 12-megapixel PNG and WebP pictures is opened on the screen, until every picture is drawn (the
// project's stall meter). Goals (measured here, not asserted; judged on medians, but for the one figure
// of --open-first): the canvas at most 1.0x the view at each zoom, warm and cold; 100 animated wires
// under 16 ms a frame; idle CPU under 1 %; no UI-thread turn over 16 ms while the pictures come.
//   build/bench/bin/bench/velantis_wf_canvas_bench
//   build/bench/bin/bench/velantis_wf_canvas_bench --profile 1.0 [view]   (300 frames of one side
//   alone, for a profiler)
//   build/bench/bin/bench/velantis_wf_canvas_bench --open         (only the open, in a process that
//   drew the 500 cards first)
//   build/bench/bin/bench/velantis_wf_canvas_bench --open-first   (the open as the first thing the
//   process draws: one figure a process, to be taken over several runs)
//   WF_BENCH_SHOTS=folder writes both frames of each zoom as PNG files there.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStaticText>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "process_status.h"
#include "stall_meter.h"

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "ui/icon_font.h"
#include "ui/soft_shadow.h"

namespace {

using namespace velantis;
using velantis::bench::median;
using velantis::bench::processCpuMs;

constexpr int kNodes = 500;
constexpr int kWires = 600;
constexpr int kFrames = 31;
constexpr int kIdleWindows = 3;
constexpr int kIdleWindowMs = 3000;
const QSize kFrame(1600, 1000);
const QColor kBackground(0xF5, 0xF3, 0xEF);
const QColor kGrid(0xE5, 0xE2, 0xDA);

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

void paintGridOn(QPainter& painter, QSizeF area)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    WfCanvasPainter::paintGrid(painter, area);
}

// The canvas as the screen shows it: a widget that hands its paint events to the painter.
class CanvasWidget final : public QWidget {
public:
    CanvasWidget(const WfState& graph, const WfCanvasFields& fields) : graph_(graph), fields_(fields)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    WfCanvasPainter painter;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        painter.paint(p, {QSizeF(size()), &graph_, &fields_, 0.3, 0, QRectF(event->rect())});
    }

private:
    const WfState& graph_;
    const WfCanvasFields& fields_;
};

QFont pixelFont(int size, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

void glyphAt(QPainter& painter, const QString& name, const QRectF& area, const QColor& color)
{
    if (const char16_t glyph = WfIcons::glyph(name))
        IconFont::paint(painter, glyph, area, color);
}

// A card as a Qt developer would write it for a graphics view: one item that draws all of the card
// (the same shapes, picture, icons and words as the canvas's standard card) and caches itself.
class CardItem final : public QGraphicsItem {
public:
    CardItem(const WfNode& node, SoftShadow& shadow, SoftShadow& closeShadow)
        : shadow_(shadow), closeShadow_(closeShadow), size_(node.nodeSize()), color_(node.blueprint.color),
          icon_(node.blueprint.icon)
    {
        setPos(node.position);
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        const double textWidth = size_.width() - 11 - (11 + 36 + 9);
        const QFont nameFont = pixelFont(11, true);
        name_ =
            QStaticText(QFontMetricsF(nameFont).elidedText(node.blueprint.name, Qt::ElideRight, textWidth));
        name_.setTextFormat(Qt::PlainText);
        name_.prepare(QTransform(), nameFont);
        subtitle_ = QStaticText(QFontMetricsF(pixelFont(9, false))
                                    .elidedText(WfCardText::subtitle(node), Qt::ElideRight, textWidth));
        subtitle_.setTextFormat(Qt::PlainText);
        subtitle_.prepare(QTransform(), pixelFont(9, false));
        if (node.outputBytes) {
            const QImage read = QImage::fromData(*node.outputBytes)
                                    .scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            picture_ = QImage(72, 72, QImage::Format_ARGB32_Premultiplied);
            picture_.fill(Qt::transparent);
            QPainter into(&picture_);
            into.setRenderHint(QPainter::Antialiasing);
            QPainterPath round;
            round.addRoundedRect(QRectF(0, 0, 72, 72), 16, 16);
            into.setClipPath(round);
            into.drawImage(QPointF((72 - read.width()) / 2.0, (72 - read.height()) / 2.0), read);
        }
    }

    QRectF boundingRect() const override { return QRectF(QPointF(), size_).adjusted(-30, -30, 30, 30); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF box(QPointF(), size_);
        const bool detail = painter->worldTransform().m11() >= 0.5;
        if (detail)
            shadow_.paint(*painter, box);
        painter->setBrush(Qt::white);
        painter->setPen(QPen(QColor(0xE8, 0xE4, 0xDD), 1));
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRectF thumb(11, (size_.height() - 36) / 2, 36, 36);
        if (!picture_.isNull()) {
            painter->drawImage(thumb, picture_);
        } else {
            QColor tint = color_;
            tint.setAlphaF(0.1);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(thumb, 8, 8);
            glyphAt(*painter, icon_, QRectF(thumb.center() - QPointF(9, 9), QSizeF(18, 18)), color_);
        }
        const double y = thumb.center().y() - (14 + 2 + 12) / 2.0;
        painter->setFont(pixelFont(11, true));
        painter->setPen(QColor(0x1A, 0x1A, 0x1A));
        painter->drawStaticText(QPointF(thumb.right() + 9, y), name_);
        painter->setFont(pixelFont(9, false));
        painter->setPen(QColor(0x7A, 0x7A, 0x7A));
        painter->drawStaticText(QPointF(thumb.right() + 9, y + 16), subtitle_);
        const double middle = size_.height() / 2;
        for (const double x : {0.0, size_.width()}) {
            painter->setBrush(color_);
            painter->setPen(QPen(Qt::white, 2));
            painter->drawEllipse(QRectF(x - 7, middle - 7, 14, 14));
            if (detail)
                glyphAt(*painter, x == 0 ? QStringLiteral("remove") : QStringLiteral("add"),
                        QRectF(x - 5, middle - 5, 10, 10), Qt::white);
        }
        const QRectF close(size_.width() - 12, -8, 20, 20);
        if (detail)
            closeShadow_.paint(*painter, close);
        painter->setBrush(Qt::white);
        painter->setPen(QPen(QColor(0xC6, 0x28, 0x28), 1.5));
        painter->drawEllipse(close.adjusted(0.75, 0.75, -0.75, -0.75));
        if (detail)
            glyphAt(*painter, QStringLiteral("close"), QRectF(close.center() - QPointF(6, 6), QSizeF(12, 12)),
                    QColor(0xC6, 0x28, 0x28));
    }

private:
    SoftShadow& shadow_;
    SoftShadow& closeShadow_;
    QSizeF size_;
    QColor color_;
    QString icon_;
    QStaticText name_;
    QStaticText subtitle_;
    QImage picture_;
};

// The view: the canvas's background and screen-fixed grid, then the items.
class BaselineView final : public QGraphicsView {
public:
    explicit BaselineView(QGraphicsScene* scene) : QGraphicsView(scene)
    {
        setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTransformationAnchor(QGraphicsView::NoAnchor);
        setOptimizationFlags(QGraphicsView::DontSavePainterState);
        setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    }

    // Shows the part of the scene the canvas shows at that zoom and pan.
    void showAs(const WfCanvasFields& fields)
    {
        setTransform(QTransform::fromScale(fields.zoom, fields.zoom));
        setSceneRect(WfCanvasPainter::visibleRect(QSizeF(viewport()->size()), fields.pan, fields.zoom));
    }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override
    {
        painter->fillRect(rect, kBackground);
        painter->save();
        painter->resetTransform();
        paintGridOn(*painter, QSizeF(viewport()->size()));
        painter->restore();
    }
};

struct Baseline {
    QGraphicsScene scene;
    SoftShadow shadow{12, 5, QColor(0, 0, 0, 13), QPointF(0, 2)};
    SoftShadow closeShadow{10, 4, QColor(0, 0, 0, 26), QPointF(0, 2)};

    explicit Baseline(const WfState& graph)
    {
        scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
        for (const WfConnection& connection : graph.persistConns()) {
            const auto from = graph.node(connection.from);
            const auto to = graph.node(connection.to);
            const QPointF start = WfWireGeometry::outAnchor(*from);
            const QPointF end = WfWireGeometry::inAnchor(*to);
            QColor color = WfCanvasPainter::wireColor(*from, *to);
            color.setAlphaF(0.65);
            scene.addPath(WfWireGeometry::curve(start, end), QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
            QPainterPath arrow;
            arrow.addPolygon(WfWireGeometry::arrowHead(end));
            scene.addPath(arrow, Qt::NoPen, color);
        }
        for (const auto& node : graph.persistNodes()) {
            auto* card = new CardItem(*node, shadow, closeShadow);
            scene.addItem(card);
        }
    }
};

// The largest of canvas[i] / view[i]: frames drawn in turn, so each pair met the same machine.
double worstRatio(const std::vector<double>& canvas, const std::vector<double>& view)
{
    double worst = 0;
    for (std::size_t i = 0; i < canvas.size() && i < view.size(); ++i)
        worst = std::max(worst, canvas[i] / view[i]);
    return worst;
}

double timeRepaint(QWidget* widget)
{
    QElapsedTimer timer;
    timer.start();
    widget->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Frames of the canvas until it pictures no more cards: a frame pictures only a few cards it shows
// for the first time.
void warmUp(CanvasWidget& canvas)
{
    int cached = -1;
    for (int i = 0; i < 200 && canvas.painter.cachedCards() != cached; ++i) {
        cached = canvas.painter.cachedCards();
        canvas.repaint();
    }
}

// Share of pixels whose channels differ by at most `tolerance`.
double agreement(const QImage& a, const QImage& b, int tolerance)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    if (left.size() != right.size())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            if (std::abs(qRed(l[x]) - qRed(r[x])) <= tolerance &&
                std::abs(qGreen(l[x]) - qGreen(r[x])) <= tolerance &&
                std::abs(qBlue(l[x]) - qBlue(r[x])) <= tolerance)
                ++same;
        }
    }
    return 100.0 * double(same) / double(qint64(left.width()) * left.height());
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

WfCanvasFields fieldsAt(double zoom)
{
    WfCanvasFields fields;
    fields.zoom = zoom;
    fields.pan = QPointF(-200 * zoom, -150 * zoom);
    return fields;
}

// A 12-megapixel photo-like picture: smooth shading with grain, as a camera gives.
QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24));
            line[x] = qRgb((x / 16 + grain + seed * 40) & 0xFF, (y / 12 + grain) & 0xFF,
                           ((x + y) / 28 + grain) & 0xFF);
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 80);
    return bytes;
}

// The whole workflow screen in a window of the frame's size, not shown yet.
struct ScreenWindow : QWidget {
    ScreenWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(builder);
        resize(kFrame);
    }
    WorkflowBuilderScreen* builder = new WorkflowBuilderScreen;
};

// A saved workflow of 20 result cards holding 12-megapixel pictures opened on the screen: the graph
// swapped in whole as an open does once its pictures are downloaded. With trace, the swap, its first
// paint and every turn over 8 ms of the UI thread's time are printed. Gives the first round's longest
// turn.
double measureOpen(WorkflowBuilderScreen* screen, bool trace)
{
    std::printf("encoding the 12-megapixel pictures...\n");
    std::fflush(stdout);
    const QByteArray png = encoded(photo(1), "PNG");
    const QByteArray webp = encoded(photo(2), "WEBP");
    if (webp.isEmpty())
        std::printf("no WebP writer here: the WebP cards hold PNG\n");
    WfCanvas* canvasOfScreen = screen->state()->canvas();
    // The 500 cards of the idle screen are not what is measured: gone first.
    WfState::instance().clearAll();
    settle(200);
    std::vector<double> longestCpu;
    std::vector<double> longestWall;
    std::vector<double> untilDrawn;
    for (int round = 0; round < 3; ++round) {
        QList<WfState::NodePtr> nodes;
        const WfBlueprint& type = *WfBlueprint::byId(QStringLiteral("gen_image"));
        for (int i = 0; i < 20; ++i) {
            auto node = std::make_shared<WfNode>(QStringLiteral("r%1_%2").arg(round).arg(i), type,
                                                 QPointF(40 + (i % 5) * 220, 40 + (i / 5) * 140));
            const QByteArray& bytes = i % 2 && !webp.isEmpty() ? webp : png;
            // Bytes of their own, as each downloaded picture has.
            node->outputBytes = QByteArray(bytes.constData(), bytes.size());
            node->done = true;
            nodes.append(node);
        }
        bench::StallMeter meter;
        QElapsedTimer wall;
        meter.start();
        wall.start();
        const double cpuBefore = bench::StallMeter::threadCpuMs();
        WfState::instance().replaceGraph(nodes, {}, QStringLiteral("saved-%1").arg(round),
                                         QStringLiteral("Ảnh 12 MP"));
        if (trace) {
            const double cpuSwapped = bench::StallMeter::threadCpuMs();
            canvasOfScreen->repaint();
            std::printf("  round %d: the swap itself %.1f ms CPU, its first paint %.1f\n", round,
                        cpuSwapped - cpuBefore, bench::StallMeter::threadCpuMs() - cpuSwapped);
        }
        QEventLoop loop;
        QTimer poll;
        // Done once the pictures asked for have come and been drawn (a few polls after the last).
        bool asked = false;
        int quietPolls = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const int pending = canvasOfScreen->painter().pendingPictures();
            asked = asked || pending > 0;
            if (asked && pending == 0 && ++quietPolls > 5)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        meter.stop();
        untilDrawn.push_back(double(wall.elapsed()));
        longestCpu.push_back(meter.longestCpu().cpuMs);
        longestWall.push_back(meter.longestWall().wallMs);
        if (trace)
            for (const bench::StallMeter::Gap& gap : meter.gapsOverTrace())
                if (gap.cpuMs > 8)
                    std::printf("  round %d: turn ending at %.0f ms: %.1f ms wall, %.1f ms CPU\n", round,
                                gap.endMs, gap.wallMs, gap.cpuMs);
    }
    std::printf("open of 20 result cards (10 PNG %.1f MB, 10 WebP %.1f MB, 4000x3000), 3 rounds: longest "
                "UI-thread turn %.1f ms of its CPU, median of rounds (worst %.1f; wall %.1f), every "
                "picture drawn after %.0f ms (goal no turn over 16 ms, median of rounds: %s)\n",
                png.size() / 1e6, webp.size() / 1e6, median(longestCpu),
                *std::max_element(longestCpu.begin(), longestCpu.end()), median(longestWall),
                median(untilDrawn), median(longestCpu) <= 16 ? "meets" : "MISSES");
    return longestCpu.front();
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IconFont::ensureLoaded();
    const QStringList arguments = QApplication::arguments();

    // --open-first: the open is the first thing the process draws (the screen shown empty first, as
    // the program shows it): no face of the cards' fonts loaded and no card shadow drawn before the
    // screen's own warm-up. Its figure is the first round's, one a process: take it over several runs.
    if (arguments.value(1) == QLatin1String("--open-first")) {
        ScreenWindow window;
        window.show();
        settle(300);
        const double first = measureOpen(window.builder, true);
        std::printf("first open of the process: longest UI-thread turn %.1f ms of its CPU, one figure a "
                    "process: judge it over several runs (goal no turn over 16 ms: %s)\n",
                    first, first <= 16 ? "meets" : "MISSES");
        return 0;
    }

    WfState graph;
    buildGraph(graph, 0);
    WfCanvasFields fields = fieldsAt(1.0);
    CanvasWidget canvas(graph, fields);
    canvas.resize(kFrame);
    canvas.show();
    Baseline baseline(graph);
    BaselineView view(&baseline.scene);
    view.resize(kFrame);
    view.show();
    settle(100);

    // --profile ZOOM [view]: 300 frames of one side alone, for a profiler.
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--profile")) {
        fields = fieldsAt(arguments[2].toDouble());
        view.showAs(fields);
        QWidget* target = arguments.value(3) == QLatin1String("view") ? view.viewport() : &canvas;
        for (int i = 0; i < 300; ++i)
            timeRepaint(target);
        return 0;
    }

    // --open: only the opening of the 12-megapixel workflow, each turn over 8 ms of the UI thread's time
    // printed.
    const bool openOnly = arguments.value(1) == QLatin1String("--open");
    const QString shots = qEnvironmentVariable("WF_BENCH_SHOTS");
    if (!openOnly) {
        std::printf(
            "frame of %d cards and %d wires, %dx%d, median of %d frames (ms); ratio = canvas / view\n",
            kNodes, kWires, kFrame.width(), kFrame.height(), kFrames);
        std::printf("%-5s %8s %8s %6s | %8s %8s %6s | %8s %6s | %7s\n", "zoom", "canvas", "view", "ratio",
                    "canvas", "view", "ratio", "render()", "ratio", "agree");
        std::printf("%-5s %24s | %24s | %15s |\n", "", "warm", "cold (caches emptied)", "items, render()");
        QStringList goal;
        for (const double zoom : {0.3, 1.0, 3.0}) {
            fields = fieldsAt(zoom);
            view.showAs(fields);
            warmUp(canvas);
            // Warm: the frame again.
            std::vector<double> canvasWarm;
            std::vector<double> viewWarm;
            for (int i = 0; i < kFrames + 2; ++i) {
                const double c = timeRepaint(&canvas);
                const double v = timeRepaint(view.viewport());
                if (i >= 2) {
                    canvasWarm.push_back(c);
                    viewWarm.push_back(v);
                }
            }
            // Cold: the first frame after a zoom change.
            std::vector<double> canvasCold;
            std::vector<double> viewCold;
            const WfCanvasFields at = fields;
            WfCanvasFields before = fieldsAt(zoom * 1.1);
            for (int i = 0; i < kFrames; ++i) {
                fields = before;
                view.showAs(fields);
                timeRepaint(&canvas);
                timeRepaint(view.viewport());
                fields = at;
                view.showAs(fields);
                canvasCold.push_back(timeRepaint(&canvas));
                viewCold.push_back(timeRepaint(view.viewport()));
            }
            // The same cached items drawn by scene.render(): no view, so no device cache is used.
            std::vector<double> rendered;
            QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
            const QRectF visible = WfCanvasPainter::visibleRect(QSizeF(kFrame), fields.pan, zoom);
            for (int i = 0; i < kFrames + 2; ++i) {
                QElapsedTimer timer;
                timer.start();
                QPainter p(&target);
                p.fillRect(QRect(QPoint(), kFrame), kBackground);
                paintGridOn(p, QSizeF(kFrame));
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                baseline.scene.render(&p, QRectF(QPointF(), QSizeF(kFrame)), visible, Qt::IgnoreAspectRatio);
                p.end();
                if (i >= 2)
                    rendered.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            const QImage canvasShot = canvas.grab().toImage();
            const QImage viewShot = view.viewport()->grab().toImage();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                canvasShot.save(QStringLiteral("%1/canvas_%2.png").arg(shots).arg(zoom));
                viewShot.save(QStringLiteral("%1/view_%2.png").arg(shots).arg(zoom));
            }
            const double cw = median(canvasWarm);
            const double vw = median(viewWarm);
            const double cc = median(canvasCold);
            const double vc = median(viewCold);
            const double rw = median(rendered);
            std::printf("%-5.1f %8.2f %8.2f %6.2f | %8.2f %8.2f %6.2f | %8.2f %6.2f | %6.1f%%\n", zoom, cw,
                        vw, cw / vw, cc, vc, cc / vc, rw, cw / rw, agreement(canvasShot, viewShot, 24));
            const struct {
                const char* what;
                double ratio;
                double worst;
            } ratios[] = {{"warm", cw / vw, worstRatio(canvasWarm, viewWarm)},
                          {"cold", cc / vc, worstRatio(canvasCold, viewCold)}};
            for (const auto& [what, ratio, worst] : ratios)
                goal.append(QStringLiteral("%1 %2 %3 (%4x, worst frame %5x)")
                                .arg(zoom, 0, 'f', 1)
                                .arg(QLatin1String(what))
                                .arg(ratio <= 1.0 ? QStringLiteral("meets") : QStringLiteral("MISSES"))
                                .arg(ratio, 0, 'f', 2)
                                .arg(worst, 0, 'f', 2));
        }
        std::printf("goal (canvas <= 1.0x the view, warm and cold, ratio of the medians): %s\n",
                    qPrintable(goal.join(QStringLiteral(", "))));

        {
            WfState animatedGraph;
            buildGraph(animatedGraph, 100);
            WfCanvasFields animatedFields = fieldsAt(0.3);
            animatedFields.pan = QPointF(-10, -10);
            CanvasWidget animated(animatedGraph, animatedFields);
            animated.resize(kFrame);
            animated.show();
            settle(50);
            warmUp(animated);
            std::vector<double> times;
            for (int i = 0; i < kFrames + 2; ++i) {
                animatedFields.flowPhase = std::fmod(i / 36.0, 1.0);
                const double ms = timeRepaint(&animated);
                if (i >= 2)
                    times.push_back(ms);
            }
            const double frame = median(times);
            std::printf("100 animated wires (zoom 0.3, all cards in view, the dots moving): %.2f ms a frame, "
                        "median of %d (worst %.2f) (goal under 16, median: %s)\n",
                        frame, kFrames, *std::max_element(times.begin(), times.end()),
                        frame < 16 ? "meets" : "MISSES");
        }
    }
    canvas.hide();
    view.hide();
    ScreenWindow window;
    if (!openOnly) {
        // The whole screen over the process-wide graph, idle.
        buildGraph(WfState::instance(), 0);
        window.show();
        settle(500);
        std::vector<double> shares;
        for (int i = 0; i < kIdleWindows; ++i) {
            const double before = processCpuMs();
            QElapsedTimer wall;
            wall.start();
            settle(kIdleWindowMs);
            shares.push_back(100.0 * (processCpuMs() - before) / double(wall.elapsed()));
        }
        const double used = median(shares);
        std::printf(
            "idle screen with %d cards: %.2f %% of a core, median of %d windows of %.0f s (worst %.2f) "
            "(goal under 1, median: %s)\n",
            kNodes, used, kIdleWindows, kIdleWindowMs / 1000.0,
            *std::max_element(shares.begin(), shares.end()), used < 1 ? "meets" : "MISSES");
    }

    if (openOnly) {
        window.show();
        settle(300);
    }
    measureOpen(window.builder, openOnly);
    return 0;
}

// Wire shapes and flow dots, the canvas painter's kept card pictures, partial repaints and pictures
// read off the UI thread, the status line's choice among its writers, card wording and icons.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/generation/api_service.h"
#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_run_options.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"
#include "features/dashboard/tools/workflow/wf_card_picture.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_status_line.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {

TEST(WfWireGeometry, ControlOffsetIsTheDistanceClampedTo40And180)
{
    struct Case {
        double dx;
        double offset;
    };
    const Case cases[] = {{30, 40}, {100, 100}, {500, 180}, {-30, 40}, {-500, 180}, {0, 40}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WfWireGeometry::controlOffset({10, 5}, {10 + c.dx, 80}), c.offset) << c.dx;
}

TEST(WfWireGeometry, CurveLeavesRightwardsEntersFromTheLeftAndStaysInItsBounds)
{
    // A target left of the source: an S-shaped loop, still leaving to the right.
    const QPointF from(300, 100);
    const QPointF to(100, 200);
    const QPainterPath curve = WfWireGeometry::curve(from, to);
    EXPECT_GT(curve.pointAtPercent(0.02).x(), from.x());
    EXPECT_LT(curve.pointAtPercent(0.98).x(), to.x());
    const QRectF bounds = WfWireGeometry::bounds(from, to);
    EXPECT_TRUE(bounds.contains(curve.boundingRect().adjusted(0.5, 0.5, -0.5, -0.5)));
    EXPECT_TRUE(bounds.contains(WfWireGeometry::arrowHead(to).boundingRect()));
}

TEST(WfWireGeometry, DotsArePlacedByLengthAlongTheCurve)
{
    // A straight wire whose parameter runs unevenly: only placing by length gives even spacing.
    const WfWireGeometry::Measured curve = WfWireGeometry::measure({0, 0}, {300, 0});
    ASSERT_NEAR(curve.total(), 300, 0.5);
    const QList<double> lengths = WfWireGeometry::dotLengths(curve.total(), 0.1);
    ASSERT_EQ(lengths.size(), 3);
    const double expected[] = {30, 130, 230};
    for (int i = 0; i < 3; ++i) {
        const auto point = curve.pointAtLength(lengths[i]);
        ASSERT_TRUE(point);
        EXPECT_NEAR(point->x(), expected[i], 1.0) << i;
    }
    // On a bent wire the length measured matches the curve's own.
    const QPainterPath bent = WfWireGeometry::curve({0, 0}, {120, 200});
    EXPECT_NEAR(WfWireGeometry::measure({0, 0}, {120, 200}).total(), bent.length(), 1.0);
    // A trail is the piece between two lengths, from its start point to its end point.
    const QPolygonF trail = curve.piece(60, 105);
    ASSERT_GE(trail.size(), 2);
    EXPECT_NEAR(trail.first().x(), 60, 1.0);
    EXPECT_NEAR(trail.last().x(), 105, 1.0);
    // The phase wraps: at 0.9 the first dot is at 90 % and the second has come round to 23 %.
    const QList<double> wrapped = WfWireGeometry::dotLengths(300, 0.9);
    EXPECT_NEAR(wrapped[0], 270, 1e-9);
    EXPECT_NEAR(wrapped[1], 300 * (1.0 / 3 + 0.9 - 1), 1e-9);
    EXPECT_FALSE(WfWireGeometry::Measured().pointAtLength(10));
}

TEST(WfWireGeometry, ALongWireIsCutToWhatTheViewCanShow)
{
    const QPointF from(0, 0);
    const QPointF to(5000, 800);
    const QRectF view(2000, 0, 600, 800);
    // Near the view the whole curve is kept.
    EXPECT_EQ(WfWireGeometry::curve(from, to, QRectF(-100, -100, 6000, 1200)),
              WfWireGeometry::curve(from, to));
    EXPECT_TRUE(WfWireGeometry::curve(from, to, QRectF(0, 5000, 100, 100)).isEmpty()) << "nowhere near";
    const QPainterPath whole = WfWireGeometry::curve(from, to);
    const QPainterPath piece = WfWireGeometry::curve(from, to, view);
    ASSERT_FALSE(piece.isEmpty());
    // Both ends of the piece lie on the curve, outside the view, and the piece is a part of the curve
    // that covers all of it the view shows.
    EXPECT_FALSE(view.contains(piece.pointAtPercent(0)));
    EXPECT_FALSE(view.contains(piece.pointAtPercent(1)));
    EXPECT_LT(piece.length(), whole.length() / 2);
    for (int i = 0; i <= 1000; ++i) {
        const QPointF point = whole.pointAtPercent(i / 1000.0);
        if (!view.contains(point))
            continue;
        double nearest = 1e9;
        for (int j = 0; j <= 2000; ++j)
            nearest = std::min(nearest, QLineF(point, piece.pointAtPercent(j / 2000.0)).length());
        EXPECT_LT(nearest, 2.0) << i;
    }
}

// A small graph of every card layout with a wire, painted into images.
class WfCanvasPainterFrames : public ::testing::Test {
public:
    void SetUp() override
    {
        add("a", "gen_image", {40, 40});
        add("b", "text_prompt", {320, 60})->config[QStringLiteral("prompt")] = QStringLiteral("ánh sáng ấm");
        auto upload = add("u", "upload_model", {40, 240});
        upload->outputBytes = test::solidJpeg({120, 160}, Qt::darkRed);
        add("n", "note", {320, 260});
        add("far", "enhance", {900, 500});
        graph.addConnection({QStringLiteral("a"), QStringLiteral("b")});
        graph.addConnection({QStringLiteral("u"), QStringLiteral("b")});
    }

    std::shared_ptr<WfNode> add(const char* uid, const char* type, QPointF at)
    {
        auto node = std::make_shared<WfNode>(QString::fromLatin1(uid),
                                             *WfBlueprint::byId(QString::fromLatin1(type)), at);
        graph.addNode(node);
        return node;
    }

    WfNode& node(const char* uid) const { return *graph.node(QString::fromLatin1(uid)); }

    void paint(WfCanvasPainter& painter, QImage& into, QRectF dirty = {}) const
    {
        QPainter p(&into);
        painter.paint(p, {QSizeF(into.size()), &graph, &fields, 0.3, 0, dirty});
    }

    // A frame once the pictures its cards asked for have come: always a second one, as a picture read
    // quickly may come inside the first, and the still wires are pictured from their second frame at
    // a zoom (the first strokes them, in pixels of their own).
    QImage frame(WfCanvasPainter& painter) const
    {
        QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
        paint(painter, image);
        EXPECT_TRUE(QTest::qWaitFor([&] { return painter.pendingPictures() == 0; }, test::kWaitMs));
        paint(painter, image);
        return image;
    }

    // The colour at the middle of a standard card's picture.
    QColor thumbMiddle(const QImage& image, const char* uid) const
    {
        const QPointF middle = node(uid).position + QPointF(11 + 18, node(uid).nodeSize().height() / 2);
        return image.pixelColor((fields.pan + middle * fields.zoom).toPoint());
    }

    const QSize kArea{1000, 640};
    WfState graph;
    WfCanvasFields fields;
};

TEST_F(WfCanvasPainterFrames, AKeptPictureFollowsEveryChangeOfItsCardOrWire)
{
    struct Change {
        const char* what;
        std::function<void(WfCanvasPainterFrames&)> apply;
    };
    const Change changes[] = {
        {"done", [](auto& t) { t.node("b").done = true; }},
        {"failed", [](auto& t) { t.node("b").error = true; }},
        {"running", [](auto& t) { t.node("a").running = true; }},
        {"prompt",
         [](auto& t) {
             t.graph.setNodeConfig(QStringLiteral("b"), QStringLiteral("prompt"),
                                   QStringLiteral("gương soi"));
         }},
        {"note",
         [](auto& t) {
             t.graph.setNodeConfig(QStringLiteral("n"), QStringLiteral("note"),
                                   QStringLiteral("Ghi chú mới"));
         }},
        {"selected", [](auto& t) { t.fields.selectedUid = QStringLiteral("a"); }},
        {"multi-selected", [](auto& t) { t.fields.multiSelection.insert(QStringLiteral("n")); }},
        {"wire source",
         [](auto& t) {
             t.fields.pendingFrom = QStringLiteral("a");
             t.fields.pendingCursor = QPointF(400, 20);
         }},
        {"result bytes",
         [](auto& t) {
             t.node("a").outputBytes = test::solidPng({64, 64}, Qt::darkGreen);
         }},
        {"bytes replaced",
         [](auto& t) {
             t.node("u").outputBytes = test::solidJpeg({90, 90}, Qt::yellow);
         }},
        {"file path", [](auto& t) { t.node("u").filePath = QStringLiteral("C:\\anh\\mau.jpg"); }},
        {"moved a third of a pixel",
         [](auto& t) { t.node("a").position += QPointF(0.34 / t.fields.zoom, 0); }},
        {"moved whole pixels", [](auto& t) { t.node("a").position += QPointF(0, 10 / t.fields.zoom); }},
        {"panned", [](auto& t) { t.fields.pan += QPointF(7, -3); }},
        {"zoomed", [](auto& t) { t.fields.zoom += 0.1; }},
    };
    // Far out the cards' words are in their pictures; close up the still wires have pictures too.
    for (const double zoom : {0.3, 1.0}) {
        for (const Change& change : changes) {
            graph.clearAll();
            SetUp();
            fields = WfCanvasFields();
            fields.zoom = zoom;
            fields.pan = QPointF(15.5, 8.25);
            WfCanvasPainter kept;
            frame(kept);
            frame(kept);
            change.apply(*this);
            // A wire at a new zoom gets its picture at its second frame there: both painters twice.
            frame(kept);
            WfCanvasPainter fresh;
            frame(fresh);
            EXPECT_TRUE(frame(kept) == frame(fresh)) << change.what << " at zoom " << zoom;
        }
    }
}

TEST_F(WfCanvasPainterFrames, CardsThatLookAlikeAreDrawnAsEachWouldBeAlone)
{
    // Twelve cards in a few looks (plain, done, failed, selected; waiting for a picture or showing it),
    // placed at a part of a pixel, so that cards of one look share what they are drawn on.
    graph.clearAll();
    fields = WfCanvasFields();
    fields.zoom = 1;
    fields.pan = QPointF(10, 6.5);
    const QByteArray red = test::solidPng({80, 60}, Qt::red);
    for (int i = 0; i < 12; ++i) {
        const QString uid = QStringLiteral("c%1").arg(i);
        auto card = add(qPrintable(uid), i % 3 == 0 ? "enhance" : "gen_image",
                        {20.0 + (i % 3) * 300, 20.0 + (i / 3) * 160});
        card->done = i % 4 == 1;
        card->error = i % 4 == 2;
        if (i % 4 == 3)
            fields.multiSelection.insert(uid);
        if (i % 2 == 1)
            card->outputBytes = red;
    }
    WfCanvasPainter shared;
    QImage together;
    for (int i = 0; i < 6 && shared.cachedCards() < 12; ++i)
        together = frame(shared);
    ASSERT_EQ(shared.cachedCards(), 12);
    together = frame(shared);

    QImage alone(kArea, QImage::Format_ARGB32_Premultiplied);
    for (const auto& card : graph.persistNodes()) {
        const QRect area = WfCanvasPainter::cardArea(QSizeF(kArea), graph, fields, card->uid);
        WfCanvasPainter own;
        paint(own, alone, area);
        ASSERT_TRUE(QTest::qWaitFor([&] { return own.pendingPictures() == 0; }, test::kWaitMs));
        paint(own, alone, area);
        EXPECT_TRUE(together.copy(area) == alone.copy(area)) << card->uid.toStdString();
    }
}

TEST_F(WfCanvasPainterFrames, OnlyTheCardsAndStillWiresInViewKeepAPicture)
{
    WfCanvasPainter painter;
    frame(painter);
    EXPECT_EQ(painter.cachedCards(), 5);
    frame(painter);
    EXPECT_EQ(painter.cachedWires(), 2) << "still wires from their second frame at a zoom";
    node("b").running = true;
    frame(painter);
    EXPECT_EQ(painter.cachedWires(), 0) << "wires into a running node flow";
    fields.pan = QPointF(-700, -400);
    frame(painter);
    EXPECT_EQ(painter.cachedCards(), 1) << "only the far card is left in view";
    graph.removeNode(QStringLiteral("far"));
    frame(painter);
    EXPECT_EQ(painter.cachedCards(), 0);
    fields = WfCanvasFields();
    fields.zoom = 0.3;
    frame(painter);
    EXPECT_EQ(painter.cachedCards(), 4);
    EXPECT_EQ(painter.cachedWires(), 0) << "far out wires are stroked";
}

TEST_F(WfCanvasPainterFrames, RepaintingAFlagAreaGivesTheWholeFrameOfTheNewState)
{
    struct Flag {
        const char* what;
        void (*apply)(WfNode&);
    };
    const Flag flags[] = {
        {"done", [](WfNode& n) { n.done = true; }},
        {"failed", [](WfNode& n) { n.error = true; }},
        {"running", [](WfNode& n) { n.running = true; }},
    };
    for (const double zoom : {0.3, 1.0}) {
        for (const Flag& flag : flags) {
            graph.clearAll();
            SetUp();
            fields = WfCanvasFields();
            fields.zoom = zoom;
            fields.pan = QPointF(12, 6);
            WfCanvasPainter painter;
            QImage shown = frame(painter);
            flag.apply(node("b"));
            const QRegion area = WfCanvasPainter::flagArea(QSizeF(kArea), graph, fields, QStringLiteral("b"));
            for (const QRect& rect : area)
                paint(painter, shown, rect);
            WfCanvasPainter fresh;
            EXPECT_TRUE(shown == frame(fresh)) << flag.what << " at zoom " << zoom;
            // The card and its two incoming wires, and nothing of the cards that do not change.
            const QRect farCard =
                QRectF(fields.pan + node("far").position * zoom, node("far").nodeSize() * zoom)
                    .toAlignedRect();
            EXPECT_FALSE(area.intersects(farCard)) << flag.what << " at zoom " << zoom;
            const QRect card =
                QRectF(fields.pan + node("b").position * zoom, node("b").nodeSize() * zoom).toAlignedRect();
            EXPECT_TRUE((QRegion(card) - area).isEmpty()) << flag.what << " at zoom " << zoom;
        }
    }
    EXPECT_TRUE(WfCanvasPainter::flagArea(QSizeF(kArea), graph, fields, QStringLiteral("gone")).isEmpty());
}

TEST_F(WfCanvasPainterFrames, TheBackgroundIsTheGridDrawnAnewWholeOrInPartsAtAnyPixelRatio)
{
    // Every card panned out of view: the frame shows the background, the grid and the zoom label.
    fields.zoom = 1;
    fields.pan = QPointF(3000, 3000);
    const QRect gridOnly(0, 0, 900, 560);
    // Whole pixels at each ratio: a clip through the middle of a pixel leaves it to the raster engine.
    const QRect part(34, 46, 100, 78);
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        auto image = [&] {
            QImage made(kArea * ratio, QImage::Format_ARGB32_Premultiplied);
            made.setDevicePixelRatio(ratio);
            made.fill(Qt::magenta);
            return made;
        };
        QImage expected = image();
        {
            QPainter p(&expected);
            p.fillRect(QRect(QPoint(0, 0), kArea), QColor(0xF5, 0xF3, 0xEF));
            WfCanvasPainter::paintGrid(p, QSizeF(kArea));
        }
        auto devicePart = [&](const QImage& from, const QRect& rect) {
            return from.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio));
        };
        WfCanvasPainter painter;
        QImage whole = image();
        paint(painter, whole);
        EXPECT_TRUE(devicePart(whole, gridOnly) == devicePart(expected, gridOnly)) << "ratio " << ratio;
        // Drawn again in part only: that part as a whole frame draws it.
        QImage again = image();
        paint(painter, again, QRectF(part));
        EXPECT_TRUE(devicePart(again, part) == devicePart(expected, part)) << "ratio " << ratio;
        EXPECT_EQ(again.pixelColor(0, 0), QColor(Qt::magenta)) << "nothing drawn outside the part";
    }
}

bool isRed(const QColor& color)
{
    return color.red() > 200 && color.green() < 60 && color.blue() < 60;
}

TEST_F(WfCanvasPainterFrames, PaintNeverReadsAPictureTheCardShowsItOnceItComes)
{
    node("a").outputBytes = test::solidPng({400, 300}, Qt::red);
    node("far").outputBytes = test::solidJpeg({300, 400}, Qt::red);
    WfCanvasPainter painter;
    QSet<QString> ready;
    painter.setPictureReady([&](const QString& uid) { ready.insert(uid); });
    const WfCardPicture::Counts before = WfCardPicture::counts();

    QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
    paint(painter, image);
    EXPECT_EQ(WfCardPicture::counts().onUiThread, before.onUiThread) << "no picture read inside paint()";
    // A worker may be done before paint() looks again (a busy UI thread): then the card shows it at once.
    EXPECT_TRUE(!isRed(thumbMiddle(image, "a")) || ready.contains(QStringLiteral("a")))
        << "drawn without its picture until it comes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return painter.pendingPictures() == 0; }, test::kWaitMs));
    EXPECT_EQ(ready, (QSet<QString>{QStringLiteral("a"), QStringLiteral("far"), QStringLiteral("u")}));

    for (int i = 0; i < 3; ++i)
        paint(painter, image);
    EXPECT_TRUE(isRed(thumbMiddle(image, "a"))) << thumbMiddle(image, "a").name().toStdString();
    EXPECT_TRUE(isRed(thumbMiddle(image, "far")));
    const WfCardPicture::Counts after = WfCardPicture::counts();
    EXPECT_EQ(after.read - before.read, 3) << "each picture read once";
    EXPECT_EQ(after.onUiThread, before.onUiThread) << "none on the UI thread";
}

TEST_F(WfCanvasPainterFrames, ACardsPictureFollowsNewBytesPlacedWhereOldOnesWereFreed)
{
    fields.zoom = 1;
    // Two pictures of one size, so that the allocator can hand the second the first one's storage.
    QByteArray red = test::solidPng({64, 64}, Qt::red);
    QByteArray green = test::solidPng({64, 64}, Qt::green);
    const qsizetype size = std::max(red.size(), green.size()) + 16;
    red.append(QByteArray(size - red.size(), '\0'));
    green.append(QByteArray(size - green.size(), '\0'));
    {
        QByteArray bytes(size, Qt::Uninitialized);
        std::memcpy(bytes.data(), red.constData(), size);
        node("a").outputBytes = std::move(bytes);
    }
    const char* freed = node("a").outputBytes->constData();
    WfCanvasPainter painter;
    ASSERT_TRUE(isRed(thumbMiddle(frame(painter), "a")));

    node("a").outputBytes.reset();
    // Ask for storage of that size until the old address comes back (it does at once where nothing
    // holds the old bytes and the allocator reuses memory), keeping the misses so they are not reused.
    std::vector<QByteArray> misses;
    QByteArray fresh;
    for (int i = 0; i < 64 && fresh.isNull(); ++i) {
        QByteArray candidate(size, Qt::Uninitialized);
        if (candidate.constData() == freed)
            fresh = std::move(candidate);
        else
            misses.push_back(std::move(candidate));
    }
    if (fresh.isNull())
        fresh = QByteArray(size, Qt::Uninitialized);
    std::memcpy(fresh.data(), green.constData(), size);
    node("a").outputBytes = std::move(fresh);

    const QColor shown = thumbMiddle(frame(painter), "a");
    EXPECT_TRUE(shown.green() > 200 && shown.red() < 60) << shown.name().toStdString();
    WfCanvasPainter unused;
    EXPECT_TRUE(frame(painter) == frame(unused));
}

TEST(WfCanvasPainterColours, WireTakesItsTargetsStateFirstMatchWins)
{
    const WfBlueprint& type = *WfBlueprint::byId(QStringLiteral("gen_image"));
    WfNode source(QStringLiteral("s"), type, {});
    struct Case {
        bool done, error, running;
        QRgb color;
    };
    const Case cases[] = {
        {false, false, false, type.color.rgba()},
        {true, true, true, 0xFF2E7D32},
        {false, true, true, 0xFFC62828},
        {false, false, true, 0xFFFF9800},
    };
    for (const Case& c : cases) {
        WfNode target(QStringLiteral("t"), type, {});
        target.done = c.done;
        target.error = c.error;
        target.running = c.running;
        EXPECT_EQ(WfCanvasPainter::wireColor(source, target).rgba(), c.color);
    }
    EXPECT_EQ(WfCanvasPainter::zoomLabel(0.7000000001), QStringLiteral("70%"));
    EXPECT_EQ(WfCanvasPainter::zoomLabel(3.0), QStringLiteral("300%"));
}

TEST(WfStatusLine, ShowsTheLatestNonEmptyTextAndFallsBackWhenItEmpties)
{
    using Source = WfStatusLine::Source;
    WfStatusLine line;
    line.set(Source::run, QStringLiteral("Đang xử lý (2 node): A, B"));
    line.set(Source::save, QStringLiteral("Đang lưu workflow..."));
    EXPECT_EQ(line.text(), QStringLiteral("Đang lưu workflow..."));
    line.set(Source::save, QString());
    EXPECT_EQ(line.text(), QStringLiteral("Đang xử lý (2 node): A, B")) << "a save ending mid-run";
    line.set(Source::open, QStringLiteral("Đang tải workflow..."));
    line.set(Source::run, QStringLiteral("Song song 1-2/2: A, B"));
    EXPECT_EQ(line.text(), QStringLiteral("Song song 1-2/2: A, B"));
    line.set(Source::run, QString());
    EXPECT_EQ(line.text(), QStringLiteral("Đang tải workflow..."));
    line.set(Source::open, QString());
    EXPECT_EQ(line.text(), QString());
}

TEST(WfCardText, SubtitlesByType)
{
    struct Case {
        const char* type;
        QVariantMap config;
        std::optional<QString> path;
        QString expected;
    };
    const QString thirdModel = ApiService::models()[2].value(QStringLiteral("name")).toString();
    const QString firstScene = ApiService::backgrounds()[0].value(QStringLiteral("name")).toString();
    const Case cases[] = {
        {"gen_video", {}, {}, QStringLiteral("kling-3.0 · 8s")},
        {"gen_video", {{"model", "veo"}, {"duration", "5"}}, {}, QStringLiteral("veo · 5s")},
        {"select_model", {{"modelIndex", 7}}, {}, thirdModel},
        {"select_background", {{"bgIndex", -3}}, {}, firstScene},
        {"auto_pose", {}, {}, QStringLiteral("Pose: dress")},
        {"auto_pose", {{"category", "shirt"}}, {}, QStringLiteral("Pose: shirt")},
        {"upload_model", {}, QStringLiteral("C:\\photos\\model.jpg"), QStringLiteral("model.jpg")},
        {"upload_model", {}, QStringLiteral("C:/photos/áo mới.webp"), QStringLiteral("áo mới.webp")},
        {"upload_model", {}, {}, WfBlueprint::byId(QStringLiteral("upload_model"))->description},
        {"enhance", {}, {}, WfBlueprint::byId(QStringLiteral("enhance"))->description},
    };
    for (const Case& c : cases) {
        WfNode node(QStringLiteral("n"), *WfBlueprint::byId(QString::fromLatin1(c.type)), {}, c.config);
        node.filePath = c.path;
        EXPECT_EQ(WfCardText::subtitle(node), c.expected) << c.type;
    }
    WfNode upload(QStringLiteral("u"), *WfBlueprint::byId(QStringLiteral("upload_clothing")), {});
    upload.outputBytes = QByteArray(245 * 1024 + 300, 'x');
    EXPECT_EQ(WfCardText::uploadCaption(upload), QStringLiteral("245 KB"));
}

TEST(WfIcons, EveryNameTheScreenUsesIsAGlyphOfTheInstalledFont)
{
    ASSERT_TRUE(IconFont::ensureLoaded());
    const QRawFont font = QRawFont::fromFont(IconFont::font(24));
    ASSERT_TRUE(font.isValid());
    QStringList used = WfIcons::names();
    for (const WfBlueprint& blueprint : WfBlueprint::catalogue())
        used << blueprint.icon;
    WfState graph;
    graph.addNode(std::make_shared<WfNode>(QStringLiteral("a"), *WfBlueprint::byId(QStringLiteral("tryon")),
                                           QPointF()));
    graph.node(QStringLiteral("a"))->outputBytes = QByteArray("x");
    const std::optional<WfRunOptions> sheet = WfRunOptions::forGraph(graph, false, QStringLiteral("a"));
    ASSERT_TRUE(sheet);
    for (const auto& option : sheet->options)
        used << option.icon;
    for (const QString& name : used) {
        const char16_t glyph = WfIcons::glyph(name);
        ASSERT_NE(glyph, 0) << name.toStdString();
        EXPECT_TRUE(font.supportsCharacter(QChar(glyph))) << name.toStdString();
    }
}

} // namespace
} // namespace velantis

// Wire shapes and flow dots, the status line's choice among its writers, card wording and icons.
#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

#include "core/generation/api_service.h"
#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_run_options.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_status_line.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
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

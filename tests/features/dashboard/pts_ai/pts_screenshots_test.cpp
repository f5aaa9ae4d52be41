// The photo workspace drawn inside the dashboard (at 1280 × 720 unless a case says otherwise), into
// <build>/screenshots/pts_*.png, each checked on the grabbed image.
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "features/dashboard/pts_ai/pts_fixture.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "features/dashboard/tools/pts_ai/pts_tool_card.h"
#include "support/chip_row_checks.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// A portrait a person recognises: sky, a sun and a figure, as PNG bytes.
QByteArray portrait(const QSize& size, const QColor& sky)
{
    // RGB32 has no alpha, and every pixel is painted over, the sky first.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    // The ground is the lower third: for a 900-high image it starts at y 600 and is 300 high.
    painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), QColor(90, 140, 70));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 210, 80));
    painter.setPen(Qt::NoPen);
    // The sun: centre at 75 % and 20 %, radius a tenth of the width; at 1200 × 900 that is radius
    // 120 at (900, 180).
    painter.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.2), size.width() / 10.0,
                        size.width() / 10.0);
    // The figure, a head circle and a rounded body, is drawn in one dark colour.
    painter.setBrush(QColor(60, 50, 70));
    painter.drawEllipse(QPointF(size.width() * 0.4, size.height() * 0.42), size.width() / 12.0,
                        size.width() / 12.0);
    painter.drawRoundedRect(
        QRectF(size.width() * 0.3, size.height() * 0.5, size.width() * 0.2, size.height() * 0.4), 20, 20);
    painter.end();
    // The image is encoded to PNG into the byte array through a QBuffer, with no file involved.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds two helpers to PtsFixture: shoot settles, grabs the whole window and saves it as a PNG; at
// reads the colour of a widget point from such a grab.
class PtsScreenshots : public PtsFixture {
protected:
    QImage shoot(const QString& name)
    {
        // settle and a 30 ms wait let pending painting finish; looksSettled is checked before the
        // grab so a half-drawn frame counts as a failure.
        settle();
        QTest::qWait(30);
        EXPECT_TRUE(looksSettled());
        // The grab covers the whole window in window coordinates, which is why at maps widget
        // points with mapTo(window).
        const QImage drawn = window->grab().toImage();
        EXPECT_EQ(drawn.size(), window->size());
        // mkpath makes the screenshot directory when it is missing; the directory comes from a
        // build macro.
        EXPECT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
        const QString path =
            QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(drawn.save(path)) << path.toStdString();
        return drawn;
    }
    QColor at(const QImage& drawn, QWidget* widget, const QPointF& point) const
    {
        // toPoint rounds the widget point before it is mapped into the window grab.
        return drawn.pixelColor(widget->mapTo(window, point.toPoint()));
    }
};

TEST_F(PtsScreenshots, CatalogueAllAndCreativeWithAHoveredCard)
{
    // The prices are set on the fake before the shot so the cards show them; the costume card's 40
    // is checked below.
    oneClick.prices["pts_relight"] = 25;
    oneClick.prices["pts_costume_ai"] = 40;
    catalogue().selectCategory(QStringLiteral("all"));
    // An earlier case may have left the pointer over a card: this picture shows none hovered.
    if (catalogue().hoveredToolId)
        catalogue().setHovered(*catalogue().hoveredToolId, false);
    const QImage all = shoot(QStringLiteral("pts_catalogue_all"));
    PtsToolCard* costume = catalogue().card(QStringLiteral("costume_ai"));
    EXPECT_TRUE(costume->isVisible());
    EXPECT_EQ(costume->price(), 40);

    catalogue().selectCategory(QStringLiteral("creative"));
    catalogue().setHovered(QStringLiteral("relight"), true);
    const QImage creative = shoot(QStringLiteral("pts_catalogue_creative_hover"));
    PtsToolCard* relight = catalogue().card(QStringLiteral("relight"));
    EXPECT_TRUE(relight->isHovered());
    // The hovered card is tinted: its inside is no longer pure white.
    EXPECT_NE(at(creative, relight, {relight->width() * 0.6, 12.0}), QColor(Qt::white));
    // The same spot on a card that is not hovered stays white, so the tint above comes from the
    // hover alone.
    EXPECT_EQ(at(creative, catalogue().card(QStringLiteral("color_grade")),
                 {catalogue().card(QStringLiteral("color_grade"))->width() * 0.6, 12.0}),
              QColor(Qt::white));
}

TEST_F(PtsScreenshots, CatalogueAtThreeSizesAndTheWorkspaceAtTheSmallest)
{
    // All five tools get the same price, 150.
    for (const char* id : {"remove_bg", "relight", "inpaint", "style_transfer", "costume_ai"})
        oneClick.prices[QStringLiteral("pts_") + QLatin1String(id)] = 150;
    catalogue().selectCategory(QStringLiteral("all"));
    if (catalogue().hoveredToolId)
        catalogue().setHovered(*catalogue().hoveredToolId, false);
    // At each size: resize, shoot, and every catalogue tool's card must still be visible.
    for (const QSize& size : {QSize(900, 700), QSize(1280, 720), QSize(1600, 1000)}) {
        window->resize(size);
        const QString name = QStringLiteral("pts_catalogue_all_%1x%2").arg(size.width()).arg(size.height());
        shoot(name);
        for (const PtsTool& tool : ptsTools())
            EXPECT_TRUE(catalogue().card(tool.id)->isVisible()) << name.toStdString();
        // The tabs and their shadow keep the whole view; a bar, where the row overflows, lies below it.
        auto* row = window->findChild<QScrollArea*>(QStringLiteral("categoryTabs"));
        ASSERT_NE(row, nullptr);
        // The viewport must be at least 2 units taller than the tab row's size hint, so the row is
        // not clipped.
        EXPECT_GE(row->viewport()->height(), row->widget()->sizeHint().height() + 2) << name.toStdString();
        // Only when a horizontal bar shows: its top must be at or below the viewport's bottom,
        // never over the tabs.
        if (row->horizontalScrollBar()->isVisible()) {
            EXPECT_GE(row->horizontalScrollBar()->mapTo(row, QPoint(0, 0)).y(),
                      row->viewport()->mapTo(row, QPoint(0, 0)).y() + row->viewport()->height())
                << name.toStdString();
        }
    }

    // The workspace is shot at the smallest size; the window goes back to 1280 × 720 at the end of
    // the case.
    window->resize(900, 700);
    PtsAiWorkspaceState& inpaint = openTool(QStringLiteral("inpaint"));
    givePhoto(inpaint, portrait({1200, 900}, QColor(120, 180, 230)));
    inpaint.setDescription(QStringLiteral("thêm một chiếc mũ đỏ"));
    const QImage workspace = shoot(QStringLiteral("pts_workspace_900x700"));
    PtsCanvas* canvas = page(inpaint).canvas();
    // 8 units in from the photo's top-left lies in the sky, so the grab must show the exact sky
    // colour of the generated portrait.
    EXPECT_EQ(at(workspace, canvas, canvas->photoRect().topLeft() + QPointF(8, 8)), QColor(120, 180, 230));
    window->resize(1280, 720);
}

TEST_F(PtsScreenshots, AtTheSmallestWindowTheCategoryRowScrollsToItsLastTabWhole)
{
    window->resize(900, 700);
    settle();
    QList<QWidget*> tabs;
    for (const PtsCategory& category : ptsCategories())
        tabs.append(find<QWidget>(QStringLiteral("categoryTab_") + category.id));
    auto* row = find<QScrollArea>(QStringLiteral("categoryTabs"));
    // The helper checks that scrolling the row to each end shows its end tab whole.
    expectChipRowScrollsToEachEndWhole(row, tabs);
    // Scrolled to the far end before the shot, so the picture shows the last tab.
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    shoot(QStringLiteral("pts_category_row_end_900x700"));
    window->resize(1280, 720);
}

TEST_F(PtsScreenshots, DropZoneToolWithControlsStrokesProgressAndCompare)
{
    PtsAiWorkspaceState& relight = openTool(QStringLiteral("relight"));
    const QImage zone = shoot(QStringLiteral("pts_drop_zone"));
    PtsCanvas* canvas = page(relight).canvas();
    // Fixed colours at three points: inside the drop zone and at two points near the canvas's
    // top-left.
    EXPECT_EQ(at(zone, canvas, canvas->dropZoneRect().topLeft() + QPointF(30, 30)), QColor(0xFFFAFAFA));
    EXPECT_EQ(at(zone, canvas, {4, 4}), QColor(0xFFE8E8E8));
    EXPECT_EQ(at(zone, canvas, {20, 4}), QColor(0xFFF5F5F5));

    oneClick.prices["pts_relight"] = 25;
    givePhoto(relight, portrait({900, 1200}, QColor(120, 180, 230)));
    relight.setControl(QStringLiteral("intensity"), 80.0);
    const QImage withPhoto = shoot(QStringLiteral("pts_tool_with_photo"));
    EXPECT_EQ(at(withPhoto, canvas, canvas->photoRect().topLeft() + QPointF(8, 8)), QColor(120, 180, 230));

    // The relight tool is closed and settled before inpaint opens, so the inpaint page is a fresh
    // one.
    catalogue().closeTool();
    settle();
    PtsAiWorkspaceState& inpaint = openTool(QStringLiteral("inpaint"));
    givePhoto(inpaint, portrait({1200, 900}, QColor(120, 180, 230)));
    inpaint.setDescription(QStringLiteral("thêm một chiếc mũ đỏ"));
    PtsCanvas* brush = page(inpaint).canvas();
    const QRectF photo = brush->photoRect();
    QList<QPointF> line;
    // 21 points along one horizontal line at 30 % of the photo's height, from 30 % to 50 % of its
    // width.
    for (int i = 0; i <= 20; ++i)
        line.append(photo.topLeft() + QPointF(photo.width() * (0.3 + i * 0.01), photo.height() * 0.3));
    // Widget points become image points through imagePointAt; the first point starts the stroke
    // and is also passed to the first extend.
    inpaint.beginStroke(brush->imagePointAt(line.first()));
    for (const QPointF& point : line)
        inpaint.extendStroke(brush->imagePointAt(point));
    inpaint.endStroke();
    const QImage strokes = shoot(QStringLiteral("pts_inpaint_strokes"));
    // The stroke's middle point (i = 10, at 40 % of the width) must be lighter in grey than the
    // sky under it.
    EXPECT_GT(qGray(at(strokes, brush, line.at(10)).rgb()), qGray(QColor(120, 180, 230).rgb()));

    // The answer is set and then held, so the run stays in progress for the progress shot.
    oneClick.answers["processPtsAi"] = portrait({1200, 900}, QColor(230, 140, 90));
    oneClick.hold("processPtsAi");
    inpaint.process();
    settle();
    // Seven ticks of the virtual clock move the progress on before the shot.
    clock.advance(PtsProgress::kTick * 7);
    const QImage progress = shoot(QStringLiteral("pts_progress_card"));
    // 40 units below the canvas centre the grab must be light, lightness over 200.
    EXPECT_EQ(at(progress, brush, QRectF(brush->rect()).center() + QPointF(0, 40)).lightness() > 200, true);

    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inpaint.resultImage.isNull(); }, test::kWaitMs));
    // The split is set through setState; points at 20 % and 60 % of the canvas width, on either
    // side, show the photo's sky and the result's colour.
    inpaint.setState([&] { inpaint.compareSplit = 0.4; });
    const QImage compare = shoot(QStringLiteral("pts_compare_view"));
    EXPECT_EQ(at(compare, brush, {brush->width() * 0.2, photo.top() + 20}), QColor(120, 180, 230));
    EXPECT_EQ(at(compare, brush, {brush->width() * 0.6, photo.top() + 20}), QColor(230, 140, 90));
}

} // namespace
} // namespace velantis::test

// The workflow screen drawn offscreen into PNG files a person can look at
// (<build>/screenshots/workflow_*.png), at 1280 x 720 and 1600 x 1000, with checks on the drawn pixels.
#include <QApplication>
#include <QDir>
#include <QTest>

#include "core/workflow/wf_run_options.h"
#include "features/dashboard/tools/workflow/my_workflows_sheet.h"
#include "features/dashboard/tools/workflow/wf_guide_dialog.h"
#include "features/dashboard/tools/workflow/wf_result_dialog.h"
#include "features/dashboard/tools/workflow/wf_run_sheet.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "support/test_images.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// Parameterised by window size: GetParam() is the QSize that INSTANTIATE_TEST_SUITE_P gives, so
// each test runs once per size, and save() puts that size into every file name.
class WorkflowScreenshots : public WorkflowScreenFixture, public ::testing::WithParamInterface<QSize> {
protected:
    // Returns a grab of the window for pixel checks. Before that it writes the same view to
    // workflow_<name>_<width>x<height>.png. For example, "empty" at 1280 x 720 becomes
    // workflow_empty_1280x720.png. Pending events are processed first so that the latest state
    // changes are painted.
    QImage save(const QString& name)
    {
        QApplication::processEvents();
        const QSize size = GetParam();
        const QString file =
            QStringLiteral("workflow_%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height());
        // gtest's fatal ASSERT returns from the function it is in, and save() returns a QImage.
        // Wrapping the file write in a void lambda means a failed mkpath skips only the write, and
        // the grab below is still returned.
        [this, &file] {
            ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
            const QString path = QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file);
            EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
        }();
        // The window is grabbed a second time here rather than reusing the saved pixmap, so the
        // returned image is taken after the file write.
        return window.grab().toImage();
    }

    // Draws the canvas once its cards' pictures, read on a worker, have come.
    void awaitPictures()
    {
        // Paints at once, then polls the painter's count of outstanding pictures until it is zero
        // or kWaitMs passes. A failed ASSERT ends only awaitPictures, so callers still save
        // whatever was drawn.
        canvas()->repaint();
        ASSERT_TRUE(QTest::qWaitFor([this] { return canvas()->painter().pendingPictures() == 0; }, kWaitMs));
    }

    // A graph with a card in every look: picture upload, plain, prompt, note, done, failed, running with
    // an animated wire into it, highlighted, in the multi-selection, and the source of a pending wire.
    void buildGallery()
    {
        // The 300 x 400 solid PNG gives the upload card a picture to draw.
        const auto upload = add("upload_clothing", {40, 40}, QStringLiteral("up"));
        upload->outputBytes = solidPng(QSize(300, 400), QColor(0x8E, 0x6C, 0xC8));
        upload->filePath = QStringLiteral("C:\\shots\\ao_so_mi.jpg");
        add("upload_model", {40, 300}, QStringLiteral("model"));
        const auto prompt = add("text_prompt", {40, 430}, QStringLiteral("prompt"));
        prompt->config.insert(QStringLiteral("prompt"),
                              QStringLiteral("mirror selfie pose, warm lighting, soft shadows"));
        const auto note = add("note", {330, 430}, QStringLiteral("note"));
        note->config.insert(QStringLiteral("note"),
                            QStringLiteral("Ghi chú: nhớ chọn ảnh nền sáng trước khi chạy."));
        // The done card's 200 x 260 picture has the colour that the zoom 1.0 pixel check reads
        // back within 3 per channel.
        const auto tryon = add("tryon", {330, 80}, QStringLiteral("tryon"));
        tryon->done = true;
        tryon->outputBytes = solidPng(QSize(200, 260), QColor(0xC8, 0x9B, 0x5A));
        const auto image = add("gen_image", {330, 260}, QStringLiteral("image"));
        image->error = true;
        const auto video = add("gen_video", {620, 160}, QStringLiteral("video"));
        video->running = true;
        const auto output = add("output_video", {900, 160}, QStringLiteral("out"));
        add("select_model", {620, 360}, QStringLiteral("pick"));
        add("select_background", {900, 360}, QStringLiteral("scene"));
        // Wires from done to running and from failed to running, with the running card's outgoing
        // wire ending at the output card.
        for (const auto& [from, to] : {std::pair{"up", "tryon"},
                                       {"model", "tryon"},
                                       {"prompt", "image"},
                                       {"tryon", "video"},
                                       {"image", "video"},
                                       {"video", "out"}})
            graph().addConnection({QString::fromLatin1(from), QString::fromLatin1(to)});
        // Selection state is written directly: one highlighted card, one in the multi-selection,
        // and a pending wire from that card to a cursor point at (1150, 300). flowPhase sets where
        // the animated wire is in its cycle.
        state().selectedUid = QStringLiteral("pick");
        state().multiSelection = {QStringLiteral("scene")};
        state().pendingFrom = QStringLiteral("scene");
        state().pendingCursor = QPointF(1150, 300);
        state().flowPhase = 0.35;
        // The empty setState follows the direct writes. Every later batch of zoom and pan writes
        // ends the same way before the canvas is painted.
        state().setState([] {});
    }
};

TEST_P(WorkflowScreenshots, EmptyCanvasCardsAtThreeZoomsAndTheDialogs)
{
    showScreen(GetParam());
    const QImage empty = save(QStringLiteral("empty"));
    // The screen-fixed grid: a line every 28 pixels of the canvas area.
    const QPoint area = canvas()->mapTo(&window, QPoint(0, 0));
    // The line at x = 28 has the grid colour. x = 14 lies halfway between two vertical lines, and
    // y = 13 is off any horizontal line, so the second pixel is bare background.
    EXPECT_EQ(empty.pixelColor(area + QPoint(28, 13)).rgb(), QColor(0xE5, 0xE2, 0xDA).rgb());
    EXPECT_EQ(empty.pixelColor(area + QPoint(14, 13)).rgb(), QColor(0xF5, 0xF3, 0xEF).rgb());

    buildGallery();
    // Each zoom gets its own file: int(zoom * 100) names them cards_30, cards_100 and cards_300.
    for (const double zoom : {0.3, 1.0, 3.0}) {
        state().zoom = zoom;
        state().pan = zoom == 3.0 ? QPointF(-900, -500) : QPointF(20, 20);
        state().setState([] {});
        awaitPictures();
        const QImage shot = save(QStringLiteral("cards_%1").arg(int(zoom * 100)));
        if (zoom == 1.0) {
            // The done card's border is green and the failed card's red (left edge, half height).
            const QPoint done = area + QPoint(20 + 330, 20 + 80 + 44);
            const QPoint failed = area + QPoint(20 + 330, 20 + 260 + 44 - 20);
            // The done card's border is read 25 pixels above the done point, at (350, 119). Only
            // green outweighing red is required, not an exact colour.
            EXPECT_EQ(shot.pixelColor(done + QPoint(0, -25)).green() >
                          shot.pixelColor(done + QPoint(0, -25)).red(),
                      true);
            EXPECT_GT(shot.pixelColor(failed).red(), 150);
            EXPECT_LT(shot.pixelColor(failed).green(), 120);
            // The done card shows its picture.
            const QColor picture = shot.pixelColor(area + QPoint(20 + 330 + 29, 20 + 80 + 44));
            EXPECT_NEAR(picture.red(), 0xC8, 3);
            EXPECT_NEAR(picture.green(), 0x9B, 3);
            EXPECT_NEAR(picture.blue(), 0x5A, 3);
        }
    }

    // The running card's spinner a quarter turn apart.
    state().zoom = 1.5;
    // Zoom and pan change so that the running card is in view for the spinner pair.
    state().pan = QPointF(-800, -100);
    state().setState([] {});
    awaitPictures();
    canvas()->setSpin(0);
    const QImage spinA = save(QStringLiteral("spinner_a"));
    canvas()->setSpin(0.25);
    const QImage spinB = save(QStringLiteral("spinner_b"));
    // The two spinner phases a quarter turn apart must give different images. The spin is then set
    // back to 0 so that later shots do not carry the turn.
    EXPECT_NE(spinA, spinB);
    canvas()->setSpin(0);

    state().zoom = 1.0;
    state().pan = QPointF(20, 20);
    state().setState([] {});
    // A right-button press sent straight to the canvas is saved as "menu"; Escape to the focused
    // widget closes it before the dialogs.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1000, 40), canvas()->mapToGlobal(QPointF(1000, 40)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &press);
    save(QStringLiteral("menu"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    state().selectedUid = QStringLiteral("tryon");
    // The run sheet is built for the graph with "tryon" as the selected node.
    const auto sheet = WfRunOptions::forGraph(graph(), false, state().selectedUid);
    auto* runSheet = new WfRunSheet(screen, *sheet);
    runSheet->open();
    save(QStringLiteral("run_sheet"));
    runSheet->reject();

    (new WfResultDialog(screen, graph().node(QStringLiteral("tryon"))))->open();
    save(QStringLiteral("result_dialog"));
    // No pointer to the result dialog was kept, so it is found again as a child of the window to
    // be rejected.
    window.findChild<WfResultDialog*>()->reject();
    // Processing events lets each closed dialog go away before the next one is opened and grabbed.
    QApplication::processEvents();

    // The first saved workflow has five nodes and is ten minutes old by the fixture's clock; the
    // second has no nodes and is three days old.
    SavedWorkflow first{QStringLiteral("w1"),
                        QStringLiteral("Pipeline thời trang cơ bản"),
                        clock.now().addSecs(-600),
                        {},
                        {}};
    first.nodes = {{{"uid", "a"}}, {{"uid", "b"}}, {{"uid", "c"}}, {{"uid", "d"}}, {{"uid", "e"}}};
    SavedWorkflow second{
        QStringLiteral("w2"), QStringLiteral("Try-on + video"), clock.now().addDays(-3), {}, {}};
    auto* mine = new MyWorkflowsSheet(screen, {first, second});
    mine->open();
    save(QStringLiteral("my_workflows"));
    mine->reject();
    QApplication::processEvents();

    (new WfGuideDialog(screen))->open();
    save(QStringLiteral("guide"));
}

// Two sizes, so every screenshot file exists twice, and the pixel checks run at both.
INSTANTIATE_TEST_SUITE_P(Sizes, WorkflowScreenshots, ::testing::Values(QSize(1280, 720), QSize(1600, 1000)));

} // namespace
} // namespace velantis::test

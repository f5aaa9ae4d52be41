// The workflow screen driven by mouse events: palette drops, the menu, the status line during a run,
// a visit that starts mid-run, the canvas repainting one node's flags or picture and turning a running
// card's spinner, the run sheet, the result dialog, the name dialog and the saved workflows sheet.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/workflow/wf_execution_error.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_save_controller.h"
#include "core/workflow/wf_step_charge.h"
#include "core/workflow/workflow_service.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tools/workflow/my_workflows_sheet.h"
#include "features/dashboard/tools/workflow/wf_card_picture.h"
#include "features/dashboard/tools/workflow/wf_context_menu.h"
#include "features/dashboard/tools/workflow/wf_guide_dialog.h"
#include "features/dashboard/tools/workflow/wf_name_dialog.h"
#include "features/dashboard/tools/workflow/wf_palette.h"
#include "features/dashboard/tools/workflow/wf_result_dialog.h"
#include "features/dashboard/tools/workflow/wf_run_sheet.h"
#include "features/dashboard/tools/workflow/wf_status_bar.h"
#include "features/dashboard/tools/workflow/wf_top_bar.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/scripted_http_server.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/scroll_bar_style.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

using test::WorkflowScreenFixture;

// Adds three helpers to the fixture: finding a visible palette entry by its blueprint id, carrying
// an entry across the screen with the mouse, and finding an overlay anywhere under the window. The
// fixture's state(), canvas() and screen are only valid once showScreen() has run, so each test
// below shows the screen before it touches them, except where it sets up a run first on purpose.
class WorkflowScreenTest : public WorkflowScreenFixture {
protected:
    // Only the entries the palette currently shows are searched, so an entry in a closed section
    // is not found and the result is nullptr; callers assert it is non-null before carrying it.
    WfPaletteEntry* entry(const QString& id) const
    {
        // The first entry whose blueprint id matches wins; the palette is not expected to show one
        // id twice.
        for (WfPaletteEntry* candidate : state().palette()->visibleEntries())
            if (candidate->blueprint().id == id)
                return candidate;
        return nullptr;
    }

    // Presses on an entry at `grab`, carries it so that the pointer ends at `screenPoint` of the
    // builder screen, and releases there.
    void carry(WfPaletteEntry* from, QPoint grab, QPoint screenPoint)
    {
        // All three events of the gesture go to the entry itself, as they would to the widget that
        // took the press, so every position is given in the entry's own coordinates.
        mouse(from, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        // The drop point is given in builder-screen coordinates by the caller and converted here,
        // since the pointer positions below must be in the entry's coordinates even when the
        // pointer is far outside it.
        const QPoint target = from->mapFrom(screen, screenPoint);
        // The pointer passes through the midpoint before it reaches the target, so the entry sees
        // a move while the left button is held (buttons stays LeftButton) rather than a jump
        // straight to the end.
        mouse(from, QEvent::MouseMove, (grab + target) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(from, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
        // An ASSERT inside this void helper returns from the helper only; the calling test goes on
        // after a failed carry, with its own checks then failing.
        ASSERT_TRUE(from->isDragging());
        // While carried, the entry itself stays in the palette faded to 0.3 opacity; it goes back
        // to 1.0 after the release.
        EXPECT_DOUBLE_EQ(from->shownOpacity(), 0.3);
        ASSERT_NE(from->copy(), nullptr);
        // The floating copy is placed so that the point of it that was grabbed stays under the
        // pointer: its point (6, 3) sits at the pointer less the grab offset, shifted down by
        // kCardTop.
        EXPECT_EQ(from->copy()->mapTo(screen, QPoint(6, 3)),
                  screenPoint - grab + QPoint(0, WfPaletteEntry::kCardTop))
            << "the grabbed point stays under the pointer";
        // A release reports the released button with no buttons still held.
        mouse(from, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    }

    // Returns the first child of type T anywhere under the window, or nullptr; a closed dialog is
    // only gone from the tree after its deferred deletion, which is why tests call flush() before
    // checking that an overlay has gone.
    template <class T> T* overlay() const { return window.findChild<T*>(); }
};

TEST_F(WorkflowScreenTest, PaletteDropLandsWhereTheCopysCornerIsAndOutsideAddsNothing)
{
    // Default 1280 by 720 window.
    showScreen();
    // Pins the canvas offset within the screen, which the expected drop position below is computed
    // from.
    ASSERT_EQ(canvas()->mapTo(screen, QPoint(0, 0)), QPoint(180, 52));
    // With zoom 2 and pan (-100, 40), a screen point maps to canvas point ((x - 180 - pan.x) / 2,
    // (y - 52 - pan.y) / 2).
    state().zoom = 2.0;
    state().pan = QPointF(-100, 40);
    // The upload entry is in the section the palette opens with, so it is among the visible
    // entries.
    WfPaletteEntry* upload = entry(QStringLiteral("upload_clothing"));
    ASSERT_NE(upload, nullptr);

    // Grabbed 20 by 15 pixels into the entry and dropped with the pointer at (700, 400) of the
    // screen.
    carry(upload, {20, 15}, {700, 400});
    // Exactly one node is added per drop onto the canvas.
    ASSERT_EQ(graph().persistNodes().size(), 1);
    // Copy's top-left (680, 388), less the canvas offset and the pan, over the zoom.
    EXPECT_EQ(graph().persistNodes()[0]->position, QPointF((680 - 180 + 100) / 2.0, (388 - 52 - 40) / 2.0));
    // The node's blueprint is that of the carried entry.
    EXPECT_EQ(graph().persistNodes()[0]->blueprint.id, QStringLiteral("upload_clothing"));
    // After the release the entry no longer counts as dragging and its opacity is restored.
    EXPECT_FALSE(upload->isDragging());
    EXPECT_DOUBLE_EQ(upload->shownOpacity(), 1.0);

    // The pointer ends at x 90, left of the canvas's x 180, so the release is over the palette.
    carry(upload, {20, 15}, {90, 400});
    // The count stays at one: a drop outside the canvas adds nothing.
    EXPECT_EQ(graph().persistNodes().size(), 1) << "released over the palette";
    EXPECT_DOUBLE_EQ(upload->shownOpacity(), 1.0);
    // The floating copy, found by its object name, is deleted after either kind of release.
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("wfDragCopy")), nullptr);
}

TEST_F(WorkflowScreenTest, RightClickMenu)
{
    // Starts with an empty graph.
    showScreen();
    // An empty graph: the menu opens with its run entry disabled.
    mouse(canvas(), QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    // The menu is looked up as an overlay of the window rather than of the canvas.
    WfContextMenu* menu = overlay<WfContextMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The run entry is disabled because the graph has no node to run.
    EXPECT_FALSE(menu->isRunEnabled());
    // Row 3 is the run entry; a press on it while disabled does nothing.
    mouse(menu, QEvent::MouseButtonPress, menu->rowRect(3).center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible()) << "the disabled entry takes no click";
    // No run sheet was opened by the refused click.
    EXPECT_EQ(overlay<WfRunSheet>(), nullptr);

    // "Thêm Prompt" adds a prompt node at the canvas point where the menu opened.
    mouse(menu, QEvent::MouseButtonPress, menu->rowRect(0).center(), Qt::LeftButton, Qt::LeftButton);
    // Row 0 adds one node.
    ASSERT_EQ(graph().persistNodes().size(), 1);
    EXPECT_EQ(graph().persistNodes()[0]->blueprint.id, QStringLiteral("text_prompt"));
    // The node lands at the pressed canvas widget point itself, which relies on the view's
    // starting pan and zoom mapping widget points unchanged.
    EXPECT_EQ(graph().persistNodes()[0]->position, QPointF(300, 200));
    // The menu closes by deferred deletion, so it is only gone from the tree after the flush.
    flush();
    EXPECT_EQ(overlay<WfContextMenu>(), nullptr);

    // Over a card: no menu.
    mouse(canvas(), QEvent::MouseButtonPress, {320, 230}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(overlay<WfContextMenu>(), nullptr);

    // A click outside closes it without a choice; Escape too.
    mouse(canvas(), QEvent::MouseButtonPress, {700, 400}, Qt::RightButton, Qt::RightButton);
    // A fresh menu is looked up, since the first one was deleted.
    menu = overlay<WfContextMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isRunEnabled());
    // A press 20 pixels above and left of the menu's rectangle is outside it.
    mouse(menu, QEvent::MouseButtonPress, menu->menuRect().topLeft() - QPoint(20, 20), Qt::LeftButton,
          Qt::LeftButton);
    flush();
    EXPECT_EQ(overlay<WfContextMenu>(), nullptr);
    // Closing without a choice added nothing to the graph.
    EXPECT_EQ(graph().persistNodes().size(), 1);
}

TEST_F(WorkflowScreenTest, ASaveEndingDuringARunLeavesTheRunsStatus)
{
    // Screen shown first, so it sees the run start.
    showScreen();
    // Every node's step waits on its own gate, so the run stays under way until the fixture's
    // TearDown releases it.
    holdRuns();
    add("gen_image", {100, 100});
    // The returned task is not awaited; the held gate keeps the run running while the status is
    // checked.
    WfRunEngine::instance().runWorkflow(false);
    QApplication::processEvents();
    // The run's own status text, which the bar should show and come back to.
    const QString running = WfRunEngine::instance().statusText();
    ASSERT_FALSE(running.isEmpty());
    EXPECT_EQ(state().statusBar()->text(), running);
    // The bar shows its run indicators alongside the text.
    EXPECT_TRUE(state().statusBar()->showsIndicators());

    // The save controller shares the same status bar; its status signal is emitted directly to
    // stand for a save starting and ending.
    WfSaveController& save = WfSaveController::instance();
    // A save starting replaces the run's text on the bar.
    emit save.status().textChanged(QStringLiteral("Đang lưu workflow..."));
    EXPECT_EQ(state().statusBar()->text(), QStringLiteral("Đang lưu workflow..."));
    // An empty text marks the save's end: the bar goes back to the run's text instead of clearing,
    // and stays visible.
    emit save.status().textChanged(QString());
    EXPECT_EQ(state().statusBar()->text(), running);
    EXPECT_TRUE(state().statusBar()->isVisible());
}

// An executor that reports the node's charge as not confirmed, yields once on the installed clock,
// then throws, so the run aborts on that node with an error.
QCoro::Task<void> failsAfterAnUnconfirmedCharge(std::shared_ptr<WfNode> node)
{
    // The unconfirmed charge is recorded before the failure, so the run's final status carries
    // both the error and the charge line.
    WfRunEngine::instance().chargeNotConfirmed(node);
    // The 1 ms delay suspends the step on the clock, so the throw happens after the engine has
    // resumed the coroutine rather than inside its first call.
    co_await Clock::instance().delay(std::chrono::milliseconds(1));
    // The message becomes the error part of the run's ended status.
    throw WfExecutionError(QStringLiteral("Tài khoản đã bị khóa"));
}

// The number of pixels of the bar's text colour in the rows around `middle`.
int textPixelsAround(const QImage& bar, int middle)
{
    // Counts dark pixels in the eleven rows from middle - 5 to middle + 5; the caller must keep
    // those rows inside the image.
    int count = 0;
    // Each row is scanned across the full width, so text anywhere on the line counts.
    for (int y = middle - 5; y <= middle + 5; ++y) {
        for (int x = 0; x < bar.width(); ++x) {
            // A grey level below 128 is taken as text, which holds for dark text on the light
            // theme the fixture applies.
            if (qGray(bar.pixel(x, y)) < 128)
                ++count;
        }
    }
    // A few dozen pixels is enough to tell that a line carries text; an empty row band gives 0.
    return count;
}

// An aborted run whose charge could not be confirmed ends on its error and the unconfirmed charge
// beneath it: the bar grows by a line and draws both.
TEST_F(WorkflowScreenTest, AnAbortedRunsErrorAndItsUnconfirmedChargeAreBothDrawn)
{
    // Screen shown before the run so the bar draws the ended status.
    showScreen();
    // Every node runs the failing executor above.
    WfRunEngine::instance().setExecutor(&failsAfterAnUnconfirmedCharge);
    add("gen_image", {100, 100});
    // The ended status as the engine builds it: the error line, then the unconfirmed-charge line
    // after a newline.
    const QString ended = QStringLiteral("Lỗi tại Tạo Ảnh AI: Tài khoản đã bị khóa\nChưa xác nhận được giao "
                                         "dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
    // Set only when the ended status arrives, so an empty optional after the run means it never
    // did.
    std::optional<QImage> drawn;
    // The connection is tied to this local object, so it is cut when the test returns rather than
    // outliving it on the engine singleton.
    QObject context;
    QObject::connect(&WfRunEngine::instance(), &WfRunEngine::statusTextChanged, &context,
                     [&](const QString& text) {
                         // Earlier status texts of the run are ignored.
                         if (text != ended)
                             return;
                         // Laid out as the next frame shows it, before the status is cleared.
                         QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                         // The bar already shows the ended text when the engine announces it.
                         EXPECT_EQ(state().statusBar()->text(), ended);
                         // Grabbed inside the handler, since the status is later cleared.
                         drawn = state().statusBar()->grab().toImage();
                     });

    // Drives the run to completion, failure included, before the checks.
    test::runTask(WfRunEngine::instance().runWorkflow(false));

    // Fails if the ended status was never emitted.
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(test::saveScreenshot(*drawn, QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                                     QStringLiteral("workflow_status_two_lines")));
    // 38 pixels for one line plus 16 for the second.
    EXPECT_EQ(drawn->height(), 38 + 16);
    // With a height of 54 the middle is row 27, so the two bands below cover rows 14 to 24 and 30
    // to 40, one per line.
    const int middle = drawn->height() / 2;
    // Error line in the upper half.
    EXPECT_GT(textPixelsAround(*drawn, middle - 8), 50) << "the error";
    // Charge line in the lower half.
    EXPECT_GT(textPixelsAround(*drawn, middle + 8), 50) << "the unconfirmed charge";
    // By the time the run task has finished, the bar has been hidden.
    EXPECT_FALSE(state().statusBar()->isVisible()) << "cleared 4 s later";
}

// A paid step at work when "Xóa tất cả" stops its run; when it comes back its charge cannot be
// confirmed, and it is told as the node executor tells it: on its own, for its account.
QCoro::Task<void> stoppedStepChargedWithoutConfirmation(AsyncResult<bool> gate, std::shared_ptr<WfNode> node)
{
    // A paid step that is stopped while at work: it only records its charge if its run was stopped
    // during the wait.
    WfRunEngine& engine = WfRunEngine::instance();
    // If the engine refuses to begin the node's work, the step throws at once and never waits on
    // its gate.
    if (!engine.beginWork(node))
        throw AppException(QStringLiteral("stopped before its work"));
    // Suspended until the test releases the gate, by which point the test has stopped the run.
    co_await gate;
    // Only a step of a stopped run keeps its charge; a step that finished normally records nothing
    // here.
    if (engine.isStepOfStoppedRun(node))
        engine.keepStepCharge(WfStepCharge{node->blueprint.name, 5, ChargeOutcome::NotConfirmed,
                                           engine.signedInUser(), WfStepCharge::Cause::runStopped,
                                           WfStepCharge::Library::gallery, true});
}

// The same test at each window size given at instantiation.
class WorkflowScreenSizes : public WorkflowScreenTest, public ::testing::WithParamInterface<QSize> {};

// The stop sentence stays readable while the snack tells the unconfirmed charge above it, once: the
// status does not say it again. Seen on the grabbed window, at the smallest size and the default one.
TEST_P(WorkflowScreenSizes, AStoppedStepsUnconfirmedChargeIsToldOnceAboveTheReadableStatus)
{
    // Window size taken from the parameter.
    showScreen(GetParam());
    WfRunEngine& engine = WfRunEngine::instance();
    // Like holdRuns, each node gets a gate of its own appended to the fixture's list, so TearDown
    // can release any gate left waiting.
    engine.setExecutor(
        [list = gates](std::shared_ptr<WfNode> node) {
            list->append(AsyncResult<bool>());
            return stoppedStepChargedWithoutConfirmation(list->last(), std::move(node));
        },
        [](const WfNode&) { return true; });
    // Every status text the engine emits during the test, to check afterwards that the charge
    // never reached the status line.
    QStringList statuses;
    QObject::connect(&engine, &WfRunEngine::statusTextChanged, screen,
                     [&](const QString& text) { statuses.append(text); });
    add("gen_image", {100, 100});
    // The run task is kept so the test can drive it to its end after the charge is told.
    QCoro::Task<void> run = engine.runWorkflow(false);
    // Lets the run start and the step reach its gate.
    flush();
    // Clearing the graph stops the run while its step is still at work.
    state().clearAll();
    const QString stop = QStringLiteral("Đã dừng: workflow đã thay đổi. Bước đang chạy (Tạo Ảnh AI) nếu hoàn "
                                        "tất sẽ được tính xu.");
    // The bar shows the stop sentence for the step still running.
    ASSERT_EQ(state().statusBar()->text(), stop);

    // A snapshot taken at the moment the charge is told, so the checks after the release see that
    // moment and not a later one.
    struct Told {
        QImage shot;
        QString snack;
        QRect snackRect;
        QString status;
        QRect statusRect;
        QImage statusDrawn;
    };
    // Left empty if the stopped step's charge is never announced.
    std::optional<Told> told;
    // Cuts the connection when the test returns.
    QObject context;
    // After the screen has shown the charge, and before the run's end clears the status 4 s later.
    QObject::connect(&engine, &WfRunEngine::stoppedStepCharged, &context, [&] {
        // Laid out as the next frame shows it.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The snack that tells the charge must already be up when the signal fires.
        const SnackBar* snack = SnackBar::current(screen);
        ASSERT_NE(snack, nullptr);
        // The bar's text is kept only if it is visible, so a hidden bar reads as empty.
        WfStatusBar* bar = state().statusBar();
        // Both the window and the bar are converted to RGB32 so their pixels can be compared for
        // equality.
        told = Told{window.grab().toImage().convertToFormat(QImage::Format_RGB32),
                    snack->text(),
                    snack->geometry(),
                    bar->isVisible() ? bar->text() : QString(),
                    QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size()),
                    bar->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    });

    // Opening the gate lets the step see that its run was stopped, keep its charge and so emit the
    // signal captured above.
    releaseRuns();

    // Fails if the charge was never told.
    ASSERT_TRUE(told.has_value());
    EXPECT_TRUE(test::saveScreenshot(told->shot, QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                                     QStringLiteral("workflow_stopped_step_unconfirmed_%1x%2")
                                         .arg(GetParam().width())
                                         .arg(GetParam().height())));
    EXPECT_EQ(told->snack, QStringLiteral("Chưa xác nhận được khoản trừ xu cho Tạo Ảnh AI do mất kết nối. Số "
                                          "dư sẽ được cập nhật khi có mạng. Ảnh đã lưu vào Ảnh Xử Lý."));
    // The status still reads the stop sentence: the charge is told by the snack alone.
    EXPECT_EQ(told->status, stop) << "told once";
    // The snack fits wholly inside the window at this size.
    EXPECT_TRUE(window.rect().contains(told->snackRect));
    // The snack does not cover the status bar.
    EXPECT_FALSE(told->snackRect.intersects(told->statusRect));
    // Nothing drawn over the status: the window shows it as it draws itself, its words there.
    EXPECT_EQ(told->shot.copy(told->statusRect), told->statusDrawn);
    // And the bar's middle rows carry text.
    EXPECT_GT(textPixelsAround(told->statusDrawn, told->statusDrawn.height() / 2), 50);

    // The run's end leaves the status as it was, and clears it 4 s later.
    clock.advance(std::chrono::seconds(4));
    // Drives the run task to its end once the clock has passed the 4 s.
    test::runTask(std::move(run));
    // The status is cleared after the advance.
    EXPECT_FALSE(state().statusBar()->isVisible());
    // No status text ever carried the words the snack's message opens with.
    EXPECT_FALSE(statuses.join(QLatin1Char('\n')).contains(QStringLiteral("Chưa xác nhận")));
}

// Runs at 900 by 700 and 1280 by 720; the name generator turns each size into a suffix such as
// 900x700.
INSTANTIATE_TEST_SUITE_P(WfWindow, WorkflowScreenSizes, ::testing::Values(QSize(900, 700), QSize(1280, 720)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

TEST_F(WorkflowScreenTest, EnteringDuringARunShowsItAndOpensNoSecondRun)
{
    // The run is held and started before any screen exists.
    holdRuns();
    add("gen_image", {100, 100});
    // The task is not awaited; the gate keeps the run going.
    WfRunEngine::instance().runWorkflow(false);
    QApplication::processEvents();
    // The screen is built while the run is already under way and must pick it up.
    showScreen();

    // The bar shows the run's current status on entry.
    EXPECT_EQ(state().statusBar()->text(), WfRunEngine::instance().statusText());
    EXPECT_TRUE(state().statusBar()->showsIndicators());
    // The top bar's run pill shows the run as under way.
    EXPECT_TRUE(state().topBar()->findChild<WfRunPill*>()->isRunning());
    // The dots move: the phase advances between frames.
    const double before = state().flowPhase;
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().flowPhase != before; }, test::kWaitMs));

    // Asking for the run options during a run opens no sheet.
    state().showRunOptions();
    EXPECT_EQ(overlay<WfRunSheet>(), nullptr);
    // The menu still opens on an empty spot, but its run entry is disabled while a run is under
    // way.
    mouse(canvas(), QEvent::MouseButtonPress, {600, 400}, Qt::RightButton, Qt::RightButton);
    ASSERT_NE(overlay<WfContextMenu>(), nullptr);
    EXPECT_FALSE(overlay<WfContextMenu>()->isRunEnabled());
}

// Keeps the regions a widget is asked to paint.
class PaintedRegions : public QObject {
public:
    // Each paint event's region, in arrival order.
    QList<QRegion> regions;

protected:
    // Records the region of each paint event and returns false, so the widget still paints as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        // Never swallows the event.
        return false;
    }
};

TEST_F(WorkflowScreenTest, ACardsPictureComesFromAWorkerAndRepaintsThatCardAlone)
{
    // The card picture test starts with a shown screen.
    showScreen();
    // Card c is added and flushed before the filter is installed, so its own paints are not
    // recorded.
    add("enhance", {700, 40}, QStringLiteral("c"));
    flush();
    PaintedRegions painted;
    canvas()->installEventFilter(&painted);
    // Decode counters before the picture is set, to measure what this card's picture costs.
    const WfCardPicture::Counts before = WfCardPicture::counts();
    // Card a is placed at (40, 40) with uid a.
    const auto a = add("gen_image", {40, 40}, QStringLiteral("a"));
    // A large red PNG as the node's output, which becomes the card's picture.
    a->outputBytes = test::solidPng(QSize(800, 600), Qt::red);
    // Tells the graph's listeners that a node changed.
    graph().notifyNodeChanged();
    flush();
    // Waits until a picture has been read past the earlier count and none is still pending in the
    // canvas painter.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return WfCardPicture::counts().read > before.read && canvas()->painter().pendingPictures() == 0;
        },
        test::kWaitMs));
    // Runs the repaint the finished picture asked for.
    flush();
    ASSERT_FALSE(painted.regions.isEmpty());
    // The last paint covers card a's area alone, not the whole canvas.
    EXPECT_EQ(painted.regions.last(), QRegion(WfCanvasPainter::cardArea(QSizeF(canvas()->size()), graph(),
                                                                        state(), QStringLiteral("a"))));
    // No picture was decoded on the UI thread.
    EXPECT_EQ(WfCardPicture::counts().onUiThread, before.onUiThread);
    // A point of the thumbnail: the card's position plus (29, 44), scaled by zoom and shifted by
    // pan; at zoom 1 and no pan that is (69, 84).
    const QPointF thumb = state().pan + (a->position + QPointF(29, 44)) * state().zoom;
    const QColor shown = canvas()->grab().toImage().pixelColor(thumb.toPoint());
    // The pixel there is red, so the worker's picture is what was drawn.
    EXPECT_TRUE(shown.red() > 200 && shown.green() < 60) << shown.name().toStdString();
}

TEST_F(WorkflowScreenTest, ARunningCardsSpinnerTurnsFromFrameToFrame)
{
    // The spinner test shows the screen, then holds the run.
    showScreen();
    holdRuns();
    // The node is kept to watch its running flag and locate its card.
    const auto node = add("gen_image", {100, 100});
    WfRunEngine::instance().runWorkflow(false);
    // Waits until the engine marks the node as running, which is when its card shows the spinner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->running; }, test::kWaitMs));
    // The spinner's ring, in the picture's place at the card's left.
    const QRect ring =
        QRectF(state().pan + (node->position + QPointF(11, 26)) * state().zoom, QSizeF(36, 36) * state().zoom)
            .toAlignedRect();
    // Grabs only the ring, so a change elsewhere on the canvas does not count as a turn.
    auto shot = [&] { return canvas()->grab(ring).toImage(); };
    QImage frame = shot();
    // Three frames, each turned from the one before.
    for (int i = 0; i < 2; ++i) {
        QImage next;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                next = shot();
                // Any pixel difference counts as a new frame.
                return next != frame;
            },
            test::kWaitMs))
            << "frame " << i;
        // The next frame is compared with this one.
        frame = next;
    }
}

TEST_F(WorkflowScreenTest, AFlagChangeOfOneNodeRepaintsItsCardAndWiresAlone)
{
    showScreen();
    // a feeds b by a wire; c is a separate card with no wire.
    add("gen_image", {40, 40}, QStringLiteral("a"));
    const auto b = add("gen_image", {500, 300}, QStringLiteral("b"));
    const auto c = add("enhance", {850, 40}, QStringLiteral("c"));
    // The wire from a to b, whose middle must be repainted when b's flags change.
    graph().addConnection({QStringLiteral("a"), QStringLiteral("b")});
    // The adds' own paints happen before the filter is installed.
    flush();
    PaintedRegions painted;
    canvas()->installEventFilter(&painted);
    // Card rectangles in widget pixels: position and node size, each scaled by zoom and shifted by
    // pan.
    const QRect cCard =
        QRectF(state().pan + c->position * state().zoom, c->nodeSize() * state().zoom).toRect();
    const QRect bCard =
        QRectF(state().pan + b->position * state().zoom, b->nodeSize() * state().zoom).toRect();

    // A uid sent with the flag signal, and whether it must repaint the whole canvas.
    struct Case {
        QString uid;
        bool whole;
    };
    // Several nodes at once, or a node no longer in the graph: the whole canvas.
    const Case cases[] = {{QStringLiteral("b"), false}, {QString(), true}, {QStringLiteral("gone"), true}};
    for (const Case& each : cases) {
        // Only the paint caused by this case is examined.
        painted.regions.clear();
        // Toggling b's done flag gives each case a real change to draw.
        b->done = !b->done;
        // The engine's flag signal names the node whose flags changed.
        emit WfRunEngine::instance().nodeFlagsChanged(each.uid);
        flush();
        // Exactly one paint per signal.
        ASSERT_EQ(painted.regions.size(), 1) << each.uid.toStdString();
        const QRegion region = painted.regions.first();
        if (each.whole) {
            // An empty uid or an unknown one repaints the full canvas rectangle.
            EXPECT_EQ(region, QRegion(canvas()->rect())) << each.uid.toStdString();
            continue;
        }
        // The area the painter computes for one node's flags.
        const QRegion expected =
            WfCanvasPainter::flagArea(QSizeF(canvas()->size()), graph(), state(), each.uid);
        // Nothing is painted outside that area.
        EXPECT_TRUE((region - expected).isEmpty());
        // All of card b is repainted.
        EXPECT_TRUE((QRegion(bCard) - region).isEmpty()) << "the whole card";
        // Card c is left untouched.
        EXPECT_FALSE(region.intersects(cCard)) << "another card";
        // The midpoint of the curve from a's output anchor to b's input anchor, in canvas units.
        const QPointF middle =
            WfWireGeometry::curve(WfWireGeometry::outAnchor(*graph().node(QStringLiteral("a"))),
                                  WfWireGeometry::inAnchor(*b))
                .pointAtPercent(0.5);
        // The wire into b is part of what is repainted.
        EXPECT_TRUE(region.contains((state().pan + middle * state().zoom).toPoint())) << "the wire into it";
    }
}

TEST_F(WorkflowScreenTest, RunSheetOffersWhatTheGraphAllowsAndStartsTheChoice)
{
    // The run sheet test shows the screen, then holds the run.
    showScreen();
    holdRuns();
    // Three upload nodes that already have an output.
    for (const char* type : {"upload_clothing", "upload_model", "upload_bg"})
        add(type, {50, 50})->outputBytes = test::solidPng(QSize(8, 8));
    // The try-on node has no output yet.
    const auto tryon = add("tryon", {400, 100});

    // Nothing is selected, so the sheet offers only the run from the start.
    state().showRunOptions();
    WfRunSheet* sheet = overlay<WfRunSheet>();
    ASSERT_NE(sheet, nullptr);
    // The count label reads zero results out of one.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("wfRunSheetCount"))->text(),
              QStringLiteral("0/1 node đã có kết quả"));
    // A single tile when no node is selected.
    ASSERT_EQ(sheet->tiles().size(), 1);
    EXPECT_EQ(sheet->tiles()[0]->option().title, QStringLiteral("Chạy tất cả từ đầu"));
    // A tap on the barrier closes it.
    mouse(sheet, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // The closed sheet is gone only after its deferred deletion.
    flush();
    EXPECT_EQ(overlay<WfRunSheet>(), nullptr);

    // Selecting the try-on node adds a second tile that starts the run from it.
    state().selectedUid = tryon->uid;
    state().showRunOptions();
    sheet = overlay<WfRunSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->tiles().size(), 2);
    // The second tile names the selected node's blueprint.
    EXPECT_EQ(sheet->tiles()[1]->option().subtitle, QStringLiteral("Bắt đầu từ \"AI Try-On\""));
    // The sheet lies on the window's bottom edge.
    EXPECT_EQ(sheet->body()->geometry().bottom(), window.height() - 1);
    // The first tile runs everything from the start.
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    flush();
    EXPECT_EQ(overlay<WfRunSheet>(), nullptr);
    // The held gates keep the started run under way until TearDown.
    EXPECT_TRUE(WfRunEngine::instance().isRunning());
}

// The picture comes from a worker with a spinner in its place until then; the library line says what
// became of the save, and only for the types whose result is kept.
TEST_F(WorkflowScreenTest, ResultDialogShowsSizePictureOrNothingAndTheSaveAsItWent)
{
    // The result dialog test shows the screen, then walks its cases in turn.
    showScreen();
    using Save = WfNode::LibrarySave;
    // The node type, its output bytes and library save state, the widget expected to show the
    // result, and the library line expected.
    struct Case {
        const char* type;
        QByteArray bytes;
        Save save;
        const char* shows;
        // The library line shown, or "" for none.
        const char* line;
    };
    // 3 MiB of zeros, shown as 3.0 MB, so the dialog divides by 1024 twice.
    const QByteArray video(3 * 1024 * 1024, '\0');
    // A 40 by 30 PNG of the helper's default colour, which the check on the decoded picture
    // expects to be dark cyan.
    const QByteArray picture = test::solidPng(QSize(40, 30));
    const Case cases[] = {
        {"gen_video", video, Save::saved, "wfResultSize", "wfResultSaved"},
        {"output_image", picture, Save::saved, "wfResultPicture", "wfResultSaved"},
        {"output_image", picture, Save::failed, "wfResultPicture", "wfResultSaveFailed"},
        {"gen_video", video, Save::pending, "wfResultSize", "wfResultSaving"},
        {"tryon", {}, Save::none, "wfResultEmpty", ""},
        {"remove_bg", picture, Save::none, "wfResultPicture", ""},
        {"upload_clothing", picture, Save::none, "wfResultPicture", ""},
        {"multi_angle", picture, Save::saved, "wfResultPicture", "wfResultSaved"},
    };
    // The three library lines, of which at most one may be visible.
    const QStringList lines{QStringLiteral("wfResultSaved"), QStringLiteral("wfResultSaving"),
                            QStringLiteral("wfResultSaveFailed")};
    // Each case opens a dialog, checks it, and closes it before the next.
    for (const Case& c : cases) {
        // Names the failing case in any message.
        SCOPED_TRACE(std::string(c.type) + " " + c.line);
        // A fresh node with uid n for each case, not added to the graph.
        auto node = std::make_shared<WfNode>(QStringLiteral("n"),
                                             *WfBlueprint::byId(QString::fromLatin1(c.type)), QPointF());
        // An empty byte array leaves the node without output, which shows the empty state.
        if (!c.bytes.isEmpty())
            node->outputBytes = c.bytes;
        node->librarySave = c.save;
        // The dialog is opened directly on the node.
        state().showResultDialog(node);
        WfResultDialog* dialog = overlay<WfResultDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("wfResultTitle"))->text(),
                  QStringLiteral("Kết quả - ") + node->blueprint.name);
        // The widget expected for this case, looked up by object name.
        QWidget* shown = dialog->findChild<QWidget*>(QString::fromLatin1(c.shows));
        ASSERT_NE(shown, nullptr);
        // A video shows its size in place of a picture.
        if (QString::fromLatin1(c.shows) == QLatin1String("wfResultSize")) {
            EXPECT_EQ(static_cast<QLabel*>(shown)->text(), QStringLiteral("3.0 MB"));
            EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("wfResultPicture")), nullptr);
        }
        // An image result shows a picture label.
        if (QString::fromLatin1(c.shows) == QLatin1String("wfResultPicture")) {
            auto* label = static_cast<QLabel*>(shown);
            // Decoded on a worker: the spinner holds the place until the picture comes (how soon it
            // comes depends on the worker, so only the end state is checked).
            auto* spinner = dialog->findChild<QWidget*>(QStringLiteral("wfResultSpinner"));
            ASSERT_NE(spinner, nullptr);
            // The label is sized to the picture before the picture arrives.
            EXPECT_EQ(label->size(), QSize(40, 30));
            // Waits for the worker to deliver the decoded pixmap.
            ASSERT_TRUE(QTest::qWaitFor([label] { return !label->pixmap().isNull(); }, test::kWaitMs));
            // The spinner is hidden once the picture is in.
            EXPECT_FALSE(spinner->isVisible());
            // The pixel at the picture's centre is the PNG's colour.
            EXPECT_EQ(label->pixmap().toImage().pixelColor(20, 15), QColor(Qt::darkCyan));
        }
        // Each line is visible only when it is this case's line; a case with an empty line expects
        // all three absent or hidden.
        for (const QString& line : lines) {
            auto* widget = dialog->findChild<QWidget*>(line);
            EXPECT_EQ(widget && widget->isVisible(), line == QLatin1String(c.line)) << line.toStdString();
        }
        if (QLatin1String(c.line) == QLatin1String("wfResultSaveFailed")) {
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("wfResultSaveFailed"))->text(),
                      QStringLiteral("Không lưu được vào thư viện"));
        }
        // A pending save is updated in place while the dialog is open.
        if (c.save == Save::pending) {
            // The save ends while the dialog is open.
            node->librarySave = Save::saved;
            // The dialog follows the graph's change notice.
            graph().notifyNodeChanged();
            EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("wfResultSaved"))->isVisible());
            EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("wfResultSaving"))->isVisible());
        }
        // Closes by the close button, then flushes to delete it before the next case.
        QTest::mouseClick(dialog->findChild<AppButton*>(QStringLiteral("wfResultCloseText")), Qt::LeftButton);
        flush();
        EXPECT_EQ(overlay<WfResultDialog>(), nullptr);
    }
}

// An open puts the whole new graph in place once its pictures are in: until then the canvas takes no
// edit, and each refused tap or key brings "Đang tải workflow..." back to the status line; asking
// whether it takes one shows nothing.
TEST_F(WorkflowScreenTest, AnOpenThatLoadsRefusesEditsAndSaysItIsLoading)
{
    // The open test shows the screen, then sets up a local image host.
    showScreen();
    // A local server standing in for the picture host.
    test::ScriptedHttpServer host;
    // Every GET under /res/ answers 200 with a short PNG-typed body.
    host.route("GET", "/res/",
               [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "PIC", "image/png"); });
    // Saved pictures are fetched from the image host only, here a loopback one.
    HttpClient::instance().setAllowLoopbackHttp(true);
    // Clears any loaded environment so only the two variables below apply.
    EnvLoader::instance().resetForTest();
    // Points the image host's base URL at the local server.
    EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=") + host.origin() +
                                   QStringLiteral("\nCLOUDINARY_CLOUD_NAME=sandbox\n"));
    // The node already on the canvas, which must stay untouched while the open loads.
    const auto kept = add("note", {100, 100}, QStringLiteral("kept"));
    state().selectedUid = kept->uid;
    SavedWorkflow workflow;
    workflow.id = QStringLiteral("w1");
    workflow.name = QStringLiteral("Đang mở");
    // One saved node whose picture must be fetched before the open can finish.
    workflow.nodes = {{{"uid", "a"},
                       {"bpId", "upload_clothing"},
                       {"x", 1},
                       {"y", 2},
                       {"imageUrl", host.origin() + "/res/a.png"}}};
    // The server holds its answers, so the open stays loading.
    host.hold();
    // The open is kept as a task and driven to its end later.
    QCoro::Task<void> opening = WfOpenController::instance().openWorkflow(workflow);
    // Waits until the picture request has reached the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.requests().size() >= 1; }, test::kWaitMs));
    ASSERT_TRUE(WfOpenController::instance().isLoading());
    const QString loading = QStringLiteral("Đang tải workflow...");
    // The loading text is on the status line.
    EXPECT_EQ(state().statusBar()->text(), loading);
    WfSaveController& save = WfSaveController::instance();
    // Asking is no attempt: the newer text stays on the line.
    emit save.status().textChanged(QStringLiteral("Đang lưu workflow..."));
    // Asking whether edits are refused does not put the loading text back.
    EXPECT_TRUE(state().refusesEdits());
    EXPECT_EQ(state().statusBar()->text(), QStringLiteral("Đang lưu workflow..."));

    struct Edit {
        const char* label;
        std::function<void()> attempt;
    };
    // Four kinds of edit, each of which must be refused while loading.
    const Edit edits[] = {
        {"drag a card",
         [&] {
             // (140, 130) is inside the kept card at (100, 100), so this would drag it.
             mouse(canvas(), QEvent::MouseButtonPress, {140, 130}, Qt::LeftButton, Qt::LeftButton);
             mouse(canvas(), QEvent::MouseMove, {240, 230}, Qt::NoButton, Qt::LeftButton);
             mouse(canvas(), QEvent::MouseButtonRelease, {240, 230}, Qt::LeftButton, Qt::NoButton);
         }},
        {"delete key", [&] { state().handleKeyEvent(Qt::Key_Delete, Qt::NoModifier, false); }},
        {"add from the menu",
         [&] { state().addNode(*WfBlueprint::byId(QStringLiteral("note")), QPointF(400, 400)); }},
        {"clear all", [&] { state().clearAll(); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.label);
        // Another writer's text is newer on the line.
        emit save.status().textChanged(QStringLiteral("Đang lưu workflow..."));
        ASSERT_NE(state().statusBar()->text(), loading);

        // The refused attempt must bring the loading text back.
        edit.attempt();

        EXPECT_EQ(state().statusBar()->text(), loading);
        // The graph still holds only the kept node.
        EXPECT_EQ(graph().persistNodes(), QList<std::shared_ptr<WfNode>>{kept});
        // The drag did not move the card.
        EXPECT_EQ(kept->position, QPointF(100, 100));
        // Ends the other writer's text before the next attempt.
        emit save.status().textChanged(QString());
    }

    // Lets the held picture answer go out.
    host.release();
    // Drives the open to its end.
    test::runTask(std::move(opening));
    ASSERT_EQ(graph().persistNodes().size(), 1);
    // The opened graph replaced the kept node with the saved node.
    EXPECT_EQ(graph().persistNodes().first()->uid, QStringLiteral("a"));
    // Once the open is in, an edit is taken.
    state().addNode(*WfBlueprint::byId(QStringLiteral("note")), QPointF(400, 400));
    EXPECT_EQ(graph().persistNodes().size(), 2) << "edits are taken again once the open is in";
    // Turns loopback HTTP off again for later tests.
    HttpClient::instance().setAllowLoopbackHttp(false);
}

TEST_F(WorkflowScreenTest, ResultRequestedAfterTheScreenWentOpensNothing)
{
    showScreen();
    // Deletes the screen and nulls the pointer, so TearDown's delete does nothing.
    delete screen;
    screen = nullptr;
    auto node = std::make_shared<WfNode>(QStringLiteral("n"),
                                         *WfBlueprint::byId(QStringLiteral("output_image")), QPointF());
    // The engine still asks for a result dialog after the screen has gone.
    emit WfRunEngine::instance().resultDialogRequested(node);
    // No dialog is opened without a screen.
    EXPECT_EQ(overlay<WfResultDialog>(), nullptr);
}

TEST_F(WorkflowScreenTest, TopBarFollowsTheGraphAndTheVisit)
{
    // The top bar test starts from an empty graph.
    showScreen();
    auto* counts = state().topBar()->findChild<QLabel*>(QStringLiteral("wfCounts"));
    // The counts label for an empty graph.
    EXPECT_EQ(counts->text(), QStringLiteral("0 nodes · 0 kết nối"));
    auto* deleteNode = state().topBar()->findChild<WfTopButton*>(QStringLiteral("wfDeleteNodeButton"));
    // The delete button is hidden without a selection.
    EXPECT_FALSE(deleteNode->isVisible());
    const auto a = add("gen_image", {100, 100});
    const auto b = add("output_image", {400, 100});
    // Two nodes and one wire.
    graph().addConnection({a->uid, b->uid});
    EXPECT_EQ(counts->text(), QStringLiteral("2 nodes · 1 kết nối"));

    // A tap on a card selects it and shows "Xóa node"; the button deletes it.
    mouse(canvas(), QEvent::MouseButtonPress, {150, 130}, Qt::LeftButton, Qt::LeftButton);
    mouse(canvas(), QEvent::MouseButtonRelease, {150, 130}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(deleteNode->isVisible());
    auto* save = state().topBar()->findChild<WfTopButton*>(QStringLiteral("wfSaveButton"));
    // Tooltip without the unsaved marker.
    EXPECT_EQ(save->toolTip(), QStringLiteral("Lưu workflow"));
    // The release restarted the 2 s timer: the save button turns orange.
    clock.advance(std::chrono::milliseconds(2000));
    // Runs what the advance made due.
    QApplication::processEvents();
    EXPECT_TRUE(graph().hasUnsavedChanges());
    EXPECT_EQ(save->toolTip(), QStringLiteral("Lưu workflow ●"));
    // The save button's colour as ARGB, orange for unsaved changes.
    EXPECT_EQ(save->color().rgba(), 0xFFE65100);

    // Deleting the node removes its wire too, so the counts drop to one node and no wire.
    QTest::mouseClick(deleteNode, Qt::LeftButton);
    EXPECT_EQ(counts->text(), QStringLiteral("1 nodes · 0 kết nối"));
    // With the selection gone the button hides again.
    EXPECT_FALSE(deleteNode->isVisible());

    // Palette sections: INPUT open with five cards; AI opens alone; AI again closes all.
    EXPECT_EQ(state().palette()->visibleEntries().size(), 5);
    QTest::mouseClick(state().palette()->findChild<QAbstractButton*>(QStringLiteral("wfSection_AI")),
                      Qt::LeftButton);
    // Opening AI closes INPUT; AI also has five cards, led by try-on.
    EXPECT_EQ(state().palette()->visibleEntries().size(), 5);
    EXPECT_EQ(state().palette()->visibleEntries()[0]->blueprint().id, QStringLiteral("tryon"));
    // A second click on AI closes it, leaving no section open.
    QTest::mouseClick(state().palette()->findChild<QAbstractButton*>(QStringLiteral("wfSection_AI")),
                      Qt::LeftButton);
    EXPECT_TRUE(state().palette()->visibleEntries().isEmpty());
}

TEST_F(WorkflowScreenTest, TheTopBarShowsEveryPartWholeFromTheNarrowestWindowUpAndASmallChip)
{
    // The widths the screen gets beside the dashboard's sidebar in a 900, 1280 and 1600 wide window.
    const int narrowest = 900 - Sidebar::kWidth;
    showScreen({narrowest, 700});
    // The held run keeps the run pill in its running state for every width.
    holdRuns();
    const auto node = add("gen_image", {100, 100});
    add("output_image", {400, 100});
    // A name long enough to be shortened at the narrowest width.
    const QString name = QStringLiteral("Bộ sưu tập áo dài Tết 2027 - phối cảnh phố cổ Hội An buổi chiều");
    graph().setCurrentWorkflow(QStringLiteral("w1"), name);
    WfRunEngine::instance().runWorkflow(false);
    // Selecting a node shows the delete button, so the bar holds every part it can.
    state().setState([&] { state().selectedUid = node->uid; });
    WfTopBar* bar = state().topBar();
    auto* title = bar->findChild<QLabel*>(QStringLiteral("wfTitle"));
    auto* chip = bar->findChild<WfNameChip*>(QStringLiteral("wfWorkflowChip"));
    auto* counts = bar->findChild<QLabel*>(QStringLiteral("wfCounts"));
    auto* run = bar->findChild<WfRunPill*>();
    ASSERT_TRUE(run->isRunning());
    EXPECT_TRUE(bar->findChild<QWidget*>(QStringLiteral("wfDeleteNodeButton"))->isVisible());

    // The screen asks for no more than the narrowest of them, so that the window can give it that.
    EXPECT_LE(screen->minimumSizeHint().width(), narrowest);
    // Narrowest, 1280-wide and 1600-wide windows less the sidebar.
    for (const int width : {narrowest, 1280 - Sidebar::kWidth, 1600 - Sidebar::kWidth}) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        flush();
        // The screen and the bar take the window's whole width.
        ASSERT_EQ(screen->width(), width);
        ASSERT_EQ(bar->width(), width);
        // Side by side, none over another or past the bar's end, each as wide as its whole text.
        QList<QWidget*> shown;
        // Only the bar's own visible children are laid out side by side.
        for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible())
                shown.append(part);
        // Sorted by left edge so neighbours can be compared.
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        // Each part ends before the next begins, so none overlaps another.
        for (qsizetype i = 1; i < shown.size(); ++i)
            EXPECT_LT(shown[i - 1]->geometry().right(), shown[i]->x())
                << shown[i]->objectName().toStdString();
        // The last part ends at least 16 pixels before the bar's right edge.
        EXPECT_LE(shown.last()->geometry().right(), width - 16);
        // A label that is shown is as wide as its full text needs.
        for (QLabel* label : {title, counts}) {
            if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        EXPECT_GE(run->width(), run->sizeHint().width());
        // The chip never narrows below its comfort width.
        EXPECT_GE(chip->width(), WfNameChip::kComfortWidth);
        // A small chip, centred in the bar.
        EXPECT_EQ(chip->height(), WfNameChip::kHeight);
        // The chip's vertical centre is within 2 pixels of the bar's middle.
        EXPECT_NEAR(chip->geometry().center().y(), bar->height() / 2, 2);
        // The chip's tooltip keeps the full name.
        EXPECT_EQ(chip->toolTip(), name);
        const QString file = QStringLiteral("workflow_top_bar_running_%1.png").arg(width);
        // Creates the screenshot directory before saving into it.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
        bar->grab().save(QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file));
    }

    // The narrowest drops the counts and shortens; a wide bar shows it all.
    window.resize(narrowest, 700);
    flush();
    // The counts are dropped at the narrowest width.
    EXPECT_FALSE(counts->isVisible());
    // The chip's shown text ends with an ellipsis.
    EXPECT_TRUE(chip->shownText().endsWith(QStringLiteral("…")));
    // At the widest width every part is shown in full.
    window.resize(1600 - Sidebar::kWidth, 700);
    flush();
    EXPECT_TRUE(counts->isVisible());
    EXPECT_EQ(counts->text(), QStringLiteral("2 nodes · 0 kết nối"));
    EXPECT_EQ(title->text(), QStringLiteral("Visual Workflow Builder"));
    EXPECT_EQ(run->label(), QStringLiteral("Đang chạy..."));
    EXPECT_EQ(chip->shownText(), name);
}

TEST_F(WorkflowScreenTest, TheSavedWorkflowsSheetFollowsADragDownAndClosesWhenDraggedFarEnough)
{
    showScreen();
    // One saved workflow, stamped with the virtual clock's time.
    const SavedWorkflow one{QStringLiteral("w1"), QStringLiteral("Pipeline A"), clock.now(), {}, {}};
    // The sheet is created over the screen and deleted when it closes.
    auto* sheet = new MyWorkflowsSheet(screen, {one});
    // The guarded pointer turns null once the sheet is deleted.
    const QPointer<MyWorkflowsSheet> shown(sheet);
    sheet->open();
    flush();
    QWidget* card = sheet->body();
    // Where the card rests when open.
    const QPoint rest = card->pos();
    // A point 10 by 5 pixels into the sheet's title, in window coordinates, where the drags start.
    const QPoint grab =
        sheet->findChild<QLabel*>(QStringLiteral("myWorkflowsTitle"))->mapTo(&window, QPoint(10, 5));
    // The closing distance is the smaller of the sheet's constant and a third of the card's
    // height; for a 300-pixel card that is at most 100.
    const int closing = std::min(BottomSheet::kCloseDistance, card->height() / 3);

    // Dragged a little, it follows and goes back; upwards it stays.
    // Where the pointer is over the card as it moves, so that its screen position is `down` below the grab.
    const auto at = [&](int down) { return QPointF(card->mapFrom(&window, grab + QPoint(0, down))); };
    mouse(card, QEvent::MouseButtonPress, card->mapFrom(&window, grab), Qt::LeftButton, Qt::LeftButton);
    // A drag 10 pixels short of the closing distance moves the card down by the same amount.
    mouse(card, QEvent::MouseMove, at(closing - 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(card->pos(), rest + QPoint(0, closing - 10));
    // Dragged above the start, the card does not go above its resting place.
    mouse(card, QEvent::MouseMove, at(-40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(card->pos(), rest);
    // Released short of the distance, the card returns to rest.
    mouse(card, QEvent::MouseButtonRelease, at(0), Qt::LeftButton, Qt::NoButton);
    flush();
    // The sheet is still alive after the short drag.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(card->pos(), rest);

    // Dragged past the distance, it closes without opening anything.
    mouse(card, QEvent::MouseButtonPress, card->mapFrom(&window, grab), Qt::LeftButton, Qt::LeftButton);
    // Dragged 20 pixels past the closing distance.
    mouse(card, QEvent::MouseMove, at(closing + 20), Qt::NoButton, Qt::LeftButton);
    mouse(card, QEvent::MouseButtonRelease, at(closing + 20), Qt::LeftButton, Qt::NoButton);
    flush();
    // The sheet closed and was deleted.
    EXPECT_TRUE(shown.isNull());
    // Closing by dragging opened no workflow.
    EXPECT_FALSE(graph().currentWorkflowId().has_value());
}

TEST_F(WorkflowScreenTest, EveryScrollBarOfTheEditorIsTheThemesSlimOne)
{
    // The narrowest screen width, where scroll bars are most likely needed.
    showScreen({900 - Sidebar::kWidth, 700});
    const auto prompt = add("text_prompt", {100, 100});
    // Selects the prompt node, so whatever the screen shows for a selection is among the scroll
    // areas checked.
    state().setState([&] { state().selectedUid = prompt->uid; });
    QList<SavedWorkflow> saved;
    // Twelve saved workflows, so the sheet's list has enough rows to scroll.
    for (int i = 0; i < 12; ++i)
        saved.append(SavedWorkflow{
            QStringLiteral("w%1").arg(i), QStringLiteral("Pipeline %1").arg(i), clock.now(), {}, {}});
    auto* sheet = new MyWorkflowsSheet(screen, saved);
    sheet->open();
    flush();
    // Every scroll area under the window, each checked on both of its bars.
    for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>())
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            EXPECT_EQ(bar->styleSheet(), ScrollBarStyle::styleSheet()) << area->objectName().toStdString();
    // Closes the sheet before the guide opens.
    sheet->reject();
    flush();

    (new WfGuideDialog(screen))->open();
    flush();
    auto* guide = window.findChild<QScrollArea*>(QStringLiteral("wfGuideScroll"));
    ASSERT_NE(guide, nullptr);
    QScrollBar* bar = guide->verticalScrollBar();
    EXPECT_EQ(bar->styleSheet(), ScrollBarStyle::styleSheet());
    // The guide is longer than the window, so its bar is shown.
    ASSERT_TRUE(bar->isVisible()) << "the guide is longer than the window";
    // The bar's width is the style's thickness.
    EXPECT_EQ(bar->width(), ScrollBarStyle::kThickness);
    const QString file = QStringLiteral("workflow_guide_scroll_bar_%1x700.png").arg(900 - Sidebar::kWidth);
    window.grab().save(QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file));
}

TEST_F(WorkflowScreenTest, GuideSetsItsLinesAtTwelveAndAHalfPixelsAndItsDiagramsFixedPitch)
{
    // The guide test shows the default 1280 by 720 screen.
    showScreen();
    (new WfGuideDialog(screen))->open();
    flush();
    const auto* guide = window.findChild<WfGuideDialog*>();
    ASSERT_NE(guide, nullptr);
    const QList<QLabel*> lines = guide->findChildren<QLabel*>(QStringLiteral("wfGuideLine"));
    ASSERT_FALSE(lines.isEmpty());
    for (const QLabel* line : lines) {
        const QFont font = line->font();
        // A font set in points is turned into pixels by the screen's dpi over 72; 9.375 pt at 96
        // dpi gives 12.5 px.
        const double pixels =
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * line->logicalDpiY() / 72.0;
        // Every guide line must be 12.5 pixels high.
        ASSERT_NEAR(pixels, 12.5, 0.01) << line->text().toStdString();
    }
    // The diagrams keep their columns as a reader sees them: every character, Vietnamese letters and
    // arrows included, as wide as any other, whichever font draws it, and a line as wide as its
    // characters side by side.
    const QList<QLabel*> diagrams = guide->findChildren<QLabel*>(QStringLiteral("wfGuideDiagramLine"));
    ASSERT_FALSE(diagrams.isEmpty());
    QString seen;
    for (const QLabel* line : diagrams) {
        const QString text = line->text();
        // Diagram lines use an 11-pixel font.
        EXPECT_EQ(line->font().pixelSize(), 11);
        // The first family the font asks for is checked.
        EXPECT_EQ(line->font().families().value(0), QStringLiteral("JetBrains Mono"));
        const QFontMetricsF metrics(line->font());
        // The advance of M is the width every character of a diagram must take.
        const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
        ASSERT_GT(cell, 0);
        // Walks the text by grapheme, so a letter and its combining marks are measured together as
        // one column.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        // Each step measures the grapheme from the last boundary to the next one.
        for (qsizetype start = 0; start < text.size();) {
            const qsizetype end = graphemes.toNextBoundary();
            const QString character = text.mid(start, end - start);
            // Each character is as wide as M, within 0.01 pixel.
            EXPECT_NEAR(metrics.horizontalAdvance(character), cell, 0.01)
                << character.toStdString() << " in " << text.toStdString();
            // Collects every character checked, for the coverage check at the end.
            seen += character;
            start = end;
            ++count;
        }
        // The whole line is as wide as its characters placed side by side, within 0.05 pixel.
        EXPECT_NEAR(metrics.horizontalAdvance(text), count * cell, 0.05) << text.toStdString();
    }
    // The checks only mean something if these accented, arrow and dash characters were among those
    // measured.
    for (const QString& character : {QStringLiteral("Ả"), QStringLiteral("→"), QStringLiteral("—")})
        EXPECT_TRUE(seen.contains(character)) << character.toStdString() << " is among what was checked";
}

TEST_F(WorkflowScreenTest, NameDialogFocusesItsFieldAndTapOutsideIsCancel)
{
    // The name dialog test starts with a shown screen.
    showScreen();
    // A workflow with a name but no id, so saving asks for a name.
    graph().setCurrentWorkflow(std::nullopt, QStringLiteral("Mẫu cũ"));
    // The save is started and its task kept; it waits on the dialog.
    const auto asked = state().saveWorkflow();
    QApplication::processEvents();
    WfNameDialog* dialog = overlay<WfNameDialog>();
    ASSERT_NE(dialog, nullptr);
    // The field is prefilled with the current name.
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Mẫu cũ"));
    EXPECT_TRUE(dialog->field()->hasFocus());
    // A press at (3, 3) of the dialog falls on its barrier outside the card, which cancels.
    mouse(dialog, QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
    flush();
    EXPECT_EQ(overlay<WfNameDialog>(), nullptr);
    // Cancelling leaves the name as it was.
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Mẫu cũ"));
    // The save controller's status text stays empty, so no save began.
    EXPECT_TRUE(WfSaveController::instance().status().text().isEmpty()) << "no save started";
}

// The name dialog asks about the graph it opened over: an open that ends while it is up leaves another
// graph, which the answer neither renames nor stores.
TEST_F(WorkflowScreenTest, AnOpenEndingWhileTheNameDialogIsUpSavesNothing)
{
    // The test shows the screen and adds a note node before asking for a name.
    showScreen();
    add("note", {100, 100});
    graph().setCurrentWorkflow(std::nullopt, QStringLiteral("Cũ"));
    // The save waits on the name dialog.
    QCoro::Task<void> asked = state().saveWorkflow();
    QApplication::processEvents();
    WfNameDialog* dialog = overlay<WfNameDialog>();
    ASSERT_NE(dialog, nullptr);
    // Another workflow replaces the graph while the dialog is up.
    graph().replaceGraph({}, {}, QStringLiteral("w_opened"), QStringLiteral("Đã mở"));
    // Confirming the dialog now answers for a graph that has gone.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Drives the save to its end.
    test::runTask(std::move(asked));

    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("w_opened"));
    // The opened workflow keeps its id and name.
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Đã mở"));
    ASSERT_NE(SnackBar::current(screen), nullptr);
    // The snack tells that the save was cancelled.
    EXPECT_EQ(SnackBar::current(screen)->text(), QStringLiteral("Đã hủy lưu: workflow đã thay đổi"));
    // The controller is left not saving.
    EXPECT_FALSE(WfSaveController::instance().isSaving());
}

TEST_F(WorkflowScreenTest, MyWorkflowsSheetCountsRowsAndShowsItsEmptyState)
{
    // The saved workflows sheet test starts with a shown screen.
    showScreen();
    const QDateTime now = clock.now();
    // Saved three hours before the virtual clock's time.
    SavedWorkflow older{QStringLiteral("w1"), QStringLiteral("Pipeline A"), now.addSecs(-3 * 3600), {}, {}};
    // Two nodes, one of an unknown type, still count as two.
    older.nodes = {{{"uid", "a"}, {"bpId", "note"}}, {{"uid", "b"}, {"bpId", "gone_type"}}};
    // Saved twenty seconds ago, which reads as just now.
    SavedWorkflow newer{QStringLiteral("w2"), QStringLiteral("Pipeline B"), now.addSecs(-20), {}, {}};
    // Rows follow the order given, newer first.
    auto* sheet = new MyWorkflowsSheet(screen, {newer, older});
    sheet->open();
    // The count label shows two workflows.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("myWorkflowsCount"))->text(),
              QStringLiteral("2 workflow"));
    const auto details = sheet->findChildren<QLabel*>(QStringLiteral("myWorkflowDetail"));
    ASSERT_EQ(details.size(), 2);
    // The newer row has no nodes and reads as just now.
    EXPECT_EQ(details[0]->text(), QStringLiteral("0 nodes · vừa xong"));
    // The older row counts both nodes and reads as three hours ago.
    EXPECT_EQ(details[1]->text(), QStringLiteral("2 nodes · 3 giờ trước"));
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("myWorkflowsEmpty"))->isVisible());

    // Signed out, the database refuses: the row stays and the message says so.
    QTest::mouseClick(sheet->findChildren<QAbstractButton*>(QStringLiteral("myWorkflowDelete"))[0],
                      Qt::LeftButton);
    // The failure is reported asynchronously, so the test waits for the snack.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(screen) != nullptr; }, test::kWaitMs));
    EXPECT_EQ(SnackBar::current(screen)->text(), QStringLiteral("Xóa thất bại \"Pipeline B\""));
    EXPECT_EQ(SnackBar::current(screen)->kind(), SnackBar::Kind::Charcoal);
    // The row stays after the failed delete.
    EXPECT_EQ(sheet->list().size(), 2);
    sheet->reject();
    QApplication::processEvents();

    // An empty list shows the empty state.
    auto* empty = new MyWorkflowsSheet(screen, {});
    empty->open();
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("myWorkflowsCount"))->text(),
              QStringLiteral("0 workflow"));
    EXPECT_TRUE(empty->findChild<QLabel*>(QStringLiteral("myWorkflowsEmpty"))->isVisible());
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("myWorkflowsEmpty"))->text(),
              QStringLiteral("Chưa có workflow nào được lưu"));
}

// A token source that waits on the gate and then yields no token.
QCoro::Task<std::optional<QString>> tokenAfter(AsyncResult<bool> gate)
{
    // Suspended until the test resolves the gate.
    co_await gate;
    co_return std::nullopt;
}

TEST_F(WorkflowScreenTest, AFailedListingOpensNoSheetAndAPressDuringTheListingOpensNothingMore)
{
    showScreen();
    // The listing waits for a sign-in token that never comes.
    const AsyncResult<bool> tokenGate;
    gates->append(tokenGate);
    // Signed in as user u1, but the token request waits on the gate and then yields none.
    WorkflowService::setAuthForTest([] { return std::optional<QString>(QStringLiteral("u1")); },
                                    [tokenGate](std::optional<QString>) { return tokenAfter(tokenGate); });
    QAbstractButton* open =
        state().topBar()->findChild<QAbstractButton*>(QStringLiteral("wfMyWorkflowsButton"));
    // The first press starts the listing, which waits for the token.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(state().isListing());
    // A second press during the listing starts no second one.
    QTest::mouseClick(open, Qt::LeftButton);
    // No token comes, so the listing fails.
    tokenGate.resolve(true);
    flush();
    EXPECT_FALSE(state().isListing());
    // A failed listing opens no sheet.
    EXPECT_EQ(overlay<MyWorkflowsSheet>(), nullptr);
    ASSERT_NE(SnackBar::current(screen), nullptr);
    // The snack starts with the listing failure text, followed by the error.
    EXPECT_TRUE(SnackBar::current(screen)->text().startsWith(QStringLiteral("Tải danh sách thất bại: ")))
        << SnackBar::current(screen)->text().toStdString();
}

} // namespace
} // namespace velantis

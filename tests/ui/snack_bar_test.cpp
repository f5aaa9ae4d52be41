/*
 * Drives SnackBar in a white 900 x 600 window that has an inner child widget, checking bars by
 * geometry, state and grabbed pixels. Bars come from showSuccess, showFailure or open, the latter
 * with a kind or an Options struct. The tests check that a bar asked for from a child lands on the
 * window and that a new bar hides the current one. They check placement against the window's
 * bottom or a widget to keep clear of, the colour and margin of each kind, and each way a bar
 * goes: its timer, its action, its close button or a replacement. Two tests save screenshots of
 * the drawn bars.
 */
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "support/screenshot.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

class SnackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A white, auto-filled background makes every pixel outside a bar known, which the colour
        // and rounded-corner checks read.
        window.resize(900, 600);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        // A child to ask for bars from, so tests can see them placed over the window rather than
        // inside it.
        inner = new QWidget(&window);
        window.show();
    }

    QImage grabbed()
    {
        // Lets pending moves, resizes and repaints happen before the window is grabbed.
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }

    QWidget window;
    QWidget* inner = nullptr;
};

TEST_F(SnackBarTest, FloatsOverTheBottomOfTheWindowAndANewOneReplacesIt)
{
    SnackBar* success = SnackBar::showSuccess(inner, QStringLiteral("Đã gửi email"));
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->parentWidget(), &window) << "shown over the window, not inside the asking widget";
    EXPECT_EQ(success->kind(), SnackBar::Kind::Success);
    EXPECT_EQ(success->text(), QStringLiteral("Đã gửi email"));
    EXPECT_TRUE(success->isVisible());
    EXPECT_LE(success->geometry().bottom(), window.height());
    EXPECT_GT(success->geometry().top(), window.height() / 2);
    // Asked through the child, current still answers the bar on its window.
    EXPECT_EQ(SnackBar::current(inner), success);

    // Held through a QPointer so the check below can tell that the first bar was hidden by the new
    // one.
    QPointer<SnackBar> first(success);
    SnackBar* failure = SnackBar::showFailure(&window, QStringLiteral("Lỗi"));
    EXPECT_EQ(failure->kind(), SnackBar::Kind::Failure);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(SnackBar::current(&window), failure);

    // Once events run, the bar keeps inside the window's new bounds.
    window.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_LE(failure->geometry().right(), window.width());
    EXPECT_LE(failure->geometry().bottom(), window.height());
}

// A bar told to keep clear of a widget along the bottom (a status line) floats just above it while it
// shows, follows it as it grows, moves or goes, and never hides any of it.
TEST_F(SnackBarTest, FloatsAboveTheWidgetItKeepsClearOfWhileThatShows)
{
    auto* status = new QWidget(&window);
    // A 38-pixel status line along the window's bottom.
    status->setGeometry(0, window.height() - 38, window.width(), 38);
    status->show();
    SnackBar::Options options;
    options.kind = SnackBar::Kind::Charcoal;
    options.clearOf = status;
    SnackBar* bar = SnackBar::open(inner, QStringLiteral("Đã lưu workflow \"Bộ của tôi\""), options);
    ASSERT_NE(bar, nullptr);

    struct Step {
        const char* label;
        std::function<void()> change;
        bool statusShown;
    };
    const Step steps[] = {
        {"shown", [] {}, true},
        {"grown by a line", [&] { status->setGeometry(0, window.height() - 54, window.width(), 54); }, true},
        {"the window taller",
         [&] {
             window.resize(900, 700);
             status->setGeometry(0, window.height() - 54, window.width(), 54);
         },
         true},
        {"hidden", [&] { status->hide(); }, false},
        {"shown again", [&] { status->show(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        QCoreApplication::processEvents();
        const QRect placed = bar->geometry();
        if (step.statusShown) {
            EXPECT_FALSE(placed.intersects(status->geometry()));
            // bottom() is the bar's last row, so bottom() + 1 is the first row below it; an
            // 8-pixel gap must separate it from the status top. With the status at 600 - 38 = 562,
            // the bar's last row is 553.
            EXPECT_EQ(placed.bottom() + 1 + 8, status->geometry().top()) << "just above it";
        } else {
            // At this step the window is 700 high, so the bar's last row is 700 - 24 - 1 = 675.
            EXPECT_EQ(window.height() - placed.bottom() - 1, 24) << "back where it floats without it";
        }
    }
}

TEST_F(SnackBarTest, GoesAfterItsTimeOrWhenItsActionIsChosen)
{
    // An empty action and a 10 ms duration; the QPointer turns null only once the bar is deleted,
    // not merely hidden.
    QPointer<SnackBar> timed =
        SnackBar::open(&window, QStringLiteral("x"), SnackBar::Kind::Success, {}, 10ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timed.isNull(); }, test::kWaitMs));

    int triggered = 0;
    QPointer<SnackBar> withAction =
        SnackBar::open(&window, QStringLiteral("Không đủ xu!"), SnackBar::Kind::Failure,
                       {QStringLiteral("Nạp xu"), [&triggered] { ++triggered; }});
    ASSERT_NE(withAction->actionButton(), nullptr);
    EXPECT_EQ(withAction->actionButton()->text(), QStringLiteral("Nạp xu"));
    QTest::mouseClick(withAction->actionButton(), Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    // Choosing the action runs it once and then removes the bar.
    EXPECT_TRUE(QTest::qWaitFor([&] { return withAction.isNull(); }, test::kWaitMs));
}

TEST_F(SnackBarTest, EachKindIsDrawnInItsColourFloatingOrAlongTheWholeBottomEdge)
{
    struct Case {
        SnackBar::Kind kind;
        QRgb colour;
        int margin;
        const char* name;
    };
    // The margin is the distance from the window's bottom to a floating bar; Midnight floats 16
    // pixels clear, every other kind 24.
    const Case cases[] = {
        {SnackBar::Kind::Success, 0xFF2E7D32, 24, "success"},
        {SnackBar::Kind::Failure, 0xFFC62828, 24, "failure"},
        {SnackBar::Kind::Green, 0xFF4CAF50, 24, "green"},
        {SnackBar::Kind::Red, 0xFFE53935, 24, "red"},
        {SnackBar::Kind::Gold, 0xFFD4A853, 24, "gold"},
        {SnackBar::Kind::Charcoal, 0xFF1A1A1A, 24, "charcoal"},
        {SnackBar::Kind::Midnight, 0xFF1E1E2E, 16, "midnight"},
        {SnackBar::Kind::Grey, 0xFF757575, 24, "grey"},
        {SnackBar::Kind::Neutral, 0xFF323232, 24, "neutral"},
    };
    for (const bool fullWidth : {false, true}) {
        // Nine 70-pixel rows, one for each kind, collected into one screenshot per mode.
        QImage sheet(900, 9 * 70, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int row = 0;
        for (const Case& c : cases) {
            const QString text = QStringLiteral("Không đủ xu! Cần 40 xu. Bấm để nạp thêm.");
            // Each open replaces the bar before it, so one bar shows in each grab.
            SnackBar* bar = SnackBar::open(inner, text, {.kind = c.kind, .fullWidth = fullWidth});
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->isFullWidth(), fullWidth);
            const QRect at = bar->geometry();
            const QImage image = grabbed();
            // Six pixels in from the bar's left edge on its middle row, expected to show the bar's
            // own fill.
            const QPoint inside(at.left() + 6, at.center().y());
            EXPECT_EQ(image.pixel(inside), c.colour) << c.name << (fullWidth ? " full" : " floating");
            if (fullWidth) {
                EXPECT_EQ(at, QRect(0, window.height() - at.height(), window.width(), at.height())) << c.name;
                // The window's bottom-left pixel takes the bar's colour only if a full-width bar
                // has square corners.
                EXPECT_EQ(image.pixel(0, window.height() - 1), c.colour) << c.name << ": square corner";
            } else {
                // On the 900-wide window a floating bar is 560 wide and centred.
                EXPECT_EQ(at.width(), 560) << c.name;
                EXPECT_EQ(at.center().x(), window.rect().center().x()) << c.name;
                EXPECT_EQ(window.height() - at.bottom() - 1, c.margin) << c.name;
                // A rounded floating bar lets the white window show through at its top-left pixel.
                EXPECT_EQ(image.pixel(at.topLeft()), qRgb(255, 255, 255)) << c.name << ": rounded corner";
            }
            // A 70-high strip starting 10 pixels above the bar, drawn into this kind's row.
            painter.drawImage(QPoint(0, 70 * row++), image.copy(0, at.top() - 10, 900, 70));
        }
        painter.end();
        test::saveScreenshot(sheet, QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                             fullWidth ? QStringLiteral("snack_kinds_full_width")
                                       : QStringLiteral("snack_kinds"));
    }

    // The 400-wide window is narrower than 560 plus two margins, so the bar shrinks to keep 16
    // pixels each side: its right column is 400 - 16 - 1 = 383.
    window.resize(400, 500);
    SnackBar* narrow = SnackBar::open(&window, QStringLiteral("x"), {.kind = SnackBar::Kind::Midnight});
    QCoreApplication::processEvents();
    EXPECT_EQ(narrow->geometry().left(), 16) << "its own margin from the sides of a narrow window";
    EXPECT_EQ(narrow->geometry().right(), 400 - 16 - 1);
}

TEST_F(SnackBarTest, GoesAfterItsDurationUnlessPersistent)
{
    using std::chrono::milliseconds;
    // Each bar replaces the one before; its timer must run with exactly the duration asked for.
    for (const milliseconds duration : {milliseconds(1000), milliseconds(2000), milliseconds(4000)}) {
        SnackBar* bar = SnackBar::open(&window, QStringLiteral("Đã sao chép nội dung CK"),
                                       {.kind = SnackBar::Kind::Charcoal, .duration = duration});
        // The timer is found by its object name.
        const auto* timer = bar->findChild<QTimer*>(QStringLiteral("snackBarTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->intervalAsDuration(), duration);
    }
    QPointer<SnackBar> second =
        SnackBar::open(&window, QStringLiteral("x"), {.kind = SnackBar::Kind::Green, .duration = 1s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, test::kWaitMs));

    QPointer<SnackBar> staying =
        SnackBar::open(&window, QStringLiteral("Không đủ xu!"),
                       {.kind = SnackBar::Kind::Red, .duration = 10ms, .persistent = true});
    EXPECT_EQ(staying->findChild<QTimer*>(QStringLiteral("snackBarTimer")), nullptr);
    // Twenty times the duration, long enough for a timer to have fired.
    QTest::qWait(200);
    ASSERT_FALSE(staying.isNull());
    EXPECT_TRUE(staying->isVisible()) << "long past its duration";
    ASSERT_NE(staying->closeButton(), nullptr);
    EXPECT_TRUE(staying->closeButton()->isVisible());
    QTest::mouseClick(staying->closeButton(), Qt::LeftButton);
    // Closing hides the bar at once; its deletion follows through the event loop.
    EXPECT_FALSE(staying->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return staying.isNull(); }, test::kWaitMs));
}

TEST_F(SnackBarTest, APersistentBarWithAnActionGoesByItsActionOrAReplacement)
{
    int toppedUp = 0;
    const SnackBar::Options options{.kind = SnackBar::Kind::Red,
                                    .persistent = true,
                                    .action = {QStringLiteral("Nạp xu"), [&toppedUp] { ++toppedUp; }}};
    QPointer<SnackBar> bar =
        SnackBar::open(&window, QStringLiteral("Không đủ xu! Cần 40 xu. Bấm để nạp thêm."), options);
    ASSERT_NE(bar->actionButton(), nullptr);
    EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("Nạp xu"));
    // Button geometry is in the bar's coordinates; moving by the bar's position gives window
    // coordinates comparable with the bar's geometry.
    const QRect action = bar->actionButton()->geometry().translated(bar->pos());
    const QRect close = bar->closeButton()->geometry().translated(bar->pos());
    EXPECT_LE(action.right(), close.left()) << "the close button comes last";
    EXPECT_TRUE(bar->geometry().contains(close));
    test::saveScreenshot(grabbed(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                         QStringLiteral("snack_persistent"));
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(toppedUp, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, test::kWaitMs));

    QPointer<SnackBar> replaced = SnackBar::open(&window, QStringLiteral("a"), options);
    // Opening a new bar replaces the persistent one, which goes without running its action; the
    // new bar has no action and is not persistent, so it has neither button.
    SnackBar* next = SnackBar::open(&window, QStringLiteral("Vui lòng chọn ảnh quần áo trước!"),
                                    {.kind = SnackBar::Kind::Gold, .duration = 2s});
    EXPECT_EQ(SnackBar::current(&window), next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return replaced.isNull(); }, test::kWaitMs));
    EXPECT_EQ(toppedUp, 1) << "a replaced bar does not run its action";
    EXPECT_EQ(next->closeButton(), nullptr);
    EXPECT_EQ(next->actionButton(), nullptr);
}

} // namespace
} // namespace velantis

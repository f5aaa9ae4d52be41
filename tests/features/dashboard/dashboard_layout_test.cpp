// The dashboard as drawn at 1280 x 720 and at the host's smallest window, 900 x 700: what a tool
// shows is in view and within reach. Screenshots go to <build>/screenshots/layout_*.png.
#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include "core/account/credit_service.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/balance_chip.h"
#include "features/dashboard/nav_item_view.h"
#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/result_view.h"
#include "support/screenshot.h"
#include "ui/app_button.h"
#include "ui/pair_row.h"
#include "ui/scroll_bar_style.h"

namespace velantis::test {
namespace {

// Describes a widget for failure messages: class name, object name and, for a non-empty label, its
// first 40 characters in quotes.
QString nameOf(const QWidget* widget)
{
    QString name = widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
        name += QStringLiteral(" \"") + label->text().left(40) + QLatin1Char('"');
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + name;
}

// The rectangle `widget` is seen through: its closest scroll area's viewport, or the window.
QRect clipOf(const QWidget* widget, const QWidget* window, bool* scrollsSideways)
{
    *scrollsSideways = false;
    // The walk starts at the parent, so a widget is never its own clip.
    for (const QWidget* above = widget->parentWidget(); above && above != window;
         above = above->parentWidget()) {
        // A widget is inside a scroll area when one of its ancestors is that area's viewport; the
        // first match from below is the closest area.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(above->parentWidget());
            area && area->viewport() == above) {
            *scrollsSideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            return QRect(above->mapTo(window, QPoint()), above->size());
        }
    }
    // With no scroll area up to the window, the window's rect is the clip.
    return window->rect();
}

// Every shown widget that runs past the left or right side of what it is seen through, with no way to
// scroll sideways to it, and every one-line label narrower than its text.
QStringList cutSideways(QWidget* window)
{
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Hidden widgets, top-level windows and zero-width widgets are skipped.
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0)
            continue;
        bool sideways = false;
        const QRect clip = clipOf(widget, window, &sideways);
        const QRect place(widget->mapTo(window, QPoint()), widget->size());
        // A widget wholly outside its clip is not counted, and one pixel of overrun on either side
        // is tolerated.
        if (!sideways && place.intersects(clip) &&
            (place.left() < clip.left() - 1 || place.right() > clip.right() + 1))
            cut.append(nameOf(widget) + QStringLiteral(" runs past its side"));
        // Only single-line text labels are checked for truncation. Wrapping and pixmap labels are
        // skipped, and a width one pixel short of the size hint passes.
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && !label->wordWrap() && label->pixmap().isNull() && !label->text().isEmpty() &&
            label->width() < label->sizeHint().width() - 1)
            cut.append(nameOf(widget) + QStringLiteral(" is cut"));
    }
    return cut;
}

class DashboardLayout : public OneClickFixture {
protected:
    // Settles, waits 50 ms for timers, settles again, then saves a grab of the window under the
    // given name.
    void shoot(const QString& name)
    {
        settle();
        QTest::qWait(50);
        settle();
        EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR), name));
    }

    // The part of `widget` outside `area`'s viewport, in pixels of height; 0 when it is all in view.
    static int outOfView(QWidget* widget, QScrollArea* area)
    {
        // Example: a viewport 500 high and a 40-high widget at y 490 show 10 pixels, so 30 is out
        // of view.
        const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
        const QRect shown = place.intersected(area->viewport()->rect());
        return place.height() - (shown.isEmpty() ? 0 : shown.height());
    }

    // Returns the nearest QScrollArea ancestor, or null when there is none.
    static QScrollArea* scrollAround(QWidget* widget)
    {
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(above))
                return area;
        return nullptr;
    }
};

// For each tool at both sizes, a refused run and each held step of a real run must leave the
// status line in view of the form's scroll area, even after the user has scrolled away.
TEST_F(DashboardLayout, ARunStatusIsBroughtIntoViewInEveryScrollingForm)
{
    struct Case {
        const char* name;
        int tab;
        QString panel;
        std::function<void(DashboardScreenState&)> prepare;
        std::function<void(DashboardScreenState&)> run;
        QString type;
        QStringList holds; // the steps a run is held at
    };
    const QList<Case> tools{
        {"banner",
         ToolTab::banner,
         QStringLiteral("bannerPanel"),
         [](DashboardScreenState& s) {
             s.banner->update([&] {
                 s.banner->bannerModelImage = QByteArray(10, 'm');
                 s.banner->bannerClothingImage = QByteArray(10, 'g');
             });
         },
         [](DashboardScreenState& s) { s.banner->generateBanner(); },
         QStringLiteral("banner"),
         {QStringLiteral("generateBanner"), QStringLiteral("refineBannerFace")}},
        {"food",
         ToolTab::food,
         QStringLiteral("foodPanel"),
         [](DashboardScreenState& s) { s.food->update([&] { s.food->foodRefImage = QByteArray(10, 'f'); }); },
         [](DashboardScreenState& s) { s.food->generateFood(); },
         QStringLiteral("food"),
         {QStringLiteral("enhanceFoodImage")}},
    };
    for (const char* name : {"extractClothingOnly", "generateBanner", "refineBannerFace", "enhanceFoodImage"})
        oneClick.answers[QString::fromLatin1(name)] = bytes(6000);
    for (const QSize size : {QSize(1280, 720), QSize(900, 700)}) {
        const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Each size gets a fresh window, deleted at the end of the loop body so the next open()
        // builds anew.
        open(true, size);
        for (const Case& c : tools) {
            SCOPED_TRACE(std::string(c.name) + " at " + sizeName.toStdString());
            // 5 credits against a price of 20 forces the refusal path.
            oneClick.credits = 5;
            oneClick.prices[c.type] = 20;
            state().showTab(c.tab);
            c.prepare(state());
            settle();
            QWidget* panel = find(c.panel);
            ASSERT_NE(panel, nullptr);
            auto* run = panel->findChild<AppButton*>(QStringLiteral("runButton"));
            auto* status = panel->findChild<QLabel*>(QStringLiteral("statusLine"));
            ASSERT_TRUE(run && status);
            QScrollArea* form = scrollAround(run);
            ASSERT_NE(form, nullptr);

            // The user scrolls to the button, so that it just shows at the bottom, and presses it.
            form->verticalScrollBar()->setValue(0);
            // Scrolling to the top first and then ensuring with zero margins leaves the button
            // just at the bottom edge.
            form->ensureWidgetVisible(run, 0, 0);
            settle();
            ASSERT_EQ(outOfView(run, form), 0);
            QTest::mouseClick(run, Qt::LeftButton, {}, run->rect().center());
            settle();
            ASSERT_EQ(status->text(), QStringLiteral("Không đủ xu! Cần 20 xu."));
            EXPECT_EQ(outOfView(status, form), 0) << "the refusal is in view";
            EXPECT_EQ(outOfView(run, form), 0) << "and so is the button";
            if (c.tab == ToolTab::banner)
                shoot(QStringLiteral("layout_banner_refused_") + sizeName);

            // Each step of a run, while the user has scrolled back up.
            oneClick.credits = 1000;
            // Holding every step before run() stops the run at the first step; releasing each in
            // turn advances it to the next.
            for (const QString& name : c.holds)
                oneClick.hold(name);
            form->verticalScrollBar()->setValue(0);
            settle();
            c.run(state());
            settle();
            // Before each release the form is scrolled back to the top, so the next status must be
            // brought into view again.
            for (const QString& name : c.holds) {
                ASSERT_FALSE(status->text().isEmpty());
                EXPECT_EQ(outOfView(status, form), 0)
                    << "\"" << status->text().toStdString() << "\" is in view";
                if (c.tab == ToolTab::banner && name == c.holds.last())
                    shoot(QStringLiteral("layout_banner_step_") + sizeName);
                form->verticalScrollBar()->setValue(0);
                settle();
                oneClick.release(name);
                settle();
            }
        }
        delete window;
        // Setting window to null leaves nothing for TearDown's delete.
        window = nullptr;
    }
}

// At 900 x 700, no visible widget on any tab may overflow its clip sideways or cut a one-line
// label.
TEST_F(DashboardLayout, AtTheSmallestWindowEveryTabStaysWithinItsSides)
{
    open(true, QSize(900, 700));
    const QList<std::pair<int, const char*>> tabs{
        {ToolTab::createVideo, "create_video"},
        {ToolTab::videoHistory, "video_history"},
        {ToolTab::photoLibrary, "photo_library"},
        {ToolTab::settings, "settings"},
        {ToolTab::credits, "credits"},
        {ToolTab::aiImages, "ai_images"},
        {ToolTab::multiAngle, "multi_angle"},
        {ToolTab::banner, "banner"},
        {ToolTab::food, "food"},
        {ToolTab::dance, "dance"},
        {ToolTab::extractClothing, "extract_clothing"},
        {ToolTab::workflow, "workflow"},
    };
    for (const auto& [tab, name] : tabs) {
        state().showTab(tab);
        settle();
        QTest::qWait(50);
        settle();
        const QStringList cut = cutSideways(window);
        EXPECT_TRUE(cut.isEmpty()) << name << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
    // The workflow screen with a long saved workflow's name, shown wide first (its top bar then in its
    // fullest form), still lets the window shrink back and gets the width beside the sidebar, as its own
    // tests assume.
    WfState::instance().setCurrentWorkflow(QStringLiteral("w1"),
                                           QStringLiteral("Bộ sưu tập áo dài Tết 2027 - phối cảnh phố cổ"));
    // The guard resets the workflow state when the test ends, including after a failed ASSERT
    // returns early.
    const auto forget = qScopeGuard([] { WfState::instance().resetForTests(); });
    // Growing to 1600 first gives the top bar its widest form. Shrinking back must still reach
    // 900, so no minimum width above that may remain.
    window->resize(1600, 700);
    settle();
    window->resize(900, 700);
    settle();
    EXPECT_EQ(window->width(), 900);
    auto* workflow = find(QStringLiteral("wfTopBar"));
    ASSERT_NE(workflow, nullptr);
    // The workflow top bar spans the window width less the sidebar's fixed width.
    EXPECT_EQ(workflow->width(), 900 - Sidebar::kWidth);
    const QStringList workflowCut = cutSideways(window);
    EXPECT_TRUE(workflowCut.isEmpty()) << "workflow after a wide window:\n"
                                       << workflowCut.join(QLatin1Char('\n')).toStdString();

    // Each kind of multi-angle sheet, its result panel and its cards.
    state().showTab(ToolTab::multiAngle);
    // Each of the sheet types 0 to 2 rebuilds the result panel, which must keep at least its
    // minimum width.
    for (int type = 0; type < 3; ++type) {
        state().multiAngle->chooseType(type);
        settle();
        const QStringList cut = cutSideways(window);
        EXPECT_TRUE(cut.isEmpty()) << "multi-angle type " << type << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        auto* result = find<ResultView>(QStringLiteral("maResult"));
        ASSERT_NE(result, nullptr);
        EXPECT_GE(result->width(), result->minimumWidth());
    }
    shoot(QStringLiteral("layout_multi_angle_900x700"));
}

// The twelve sidebar entries fit without a scroll range at 1280 x 720 and 900 x 700. At 900 x 560
// the list scrolls, and its last entry can be scrolled fully into view.
TEST_F(DashboardLayout, TheSidebarsListFitsTheSmallestWindowAndScrollsInAShorterOne)
{
    struct Case {
        QSize size;
        bool fits;
    };
    for (const Case& c : {Case{{1280, 720}, true}, Case{{900, 700}, true}, Case{{900, 560}, false}}) {
        const QString sizeName = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
        SCOPED_TRACE(sizeName.toStdString());
        open(true, c.size);
        auto* scroll = find<QScrollArea>(QStringLiteral("sidebarScroll"));
        ASSERT_NE(scroll, nullptr);
        const QList<NavItemView*> items = state().sidebar()->itemViews();
        ASSERT_EQ(items.size(), 12) << "the eleven built-in tools and the settings";
        NavItemView* last = items.last();
        EXPECT_EQ(last->item().tab, ToolTab::settings);
        QScrollBar* bar = scroll->verticalScrollBar();
        // A maximum of 0 means there is nothing to scroll.
        EXPECT_EQ(bar->maximum() == 0, c.fits);
        EXPECT_EQ(outOfView(last, scroll) == 0, c.fits) << "\"Cài Đặt\" shown whole without scrolling";
        if (!c.fits) {
            EXPECT_TRUE(bar->isVisible()) << "the list shows it scrolls";
            bar->setValue(bar->maximum());
            settle();
            EXPECT_EQ(outOfView(last, scroll), 0) << "\"Cài Đặt\" scrolled whole into view";
        }
        shoot(QStringLiteral("layout_sidebar_end_") + sizeName);
        delete window;
        window = nullptr;
    }
}

// The span of text pixels drawn between `left` and `right` on `chip`: its drawn width.
int drawnTextWidth(BalanceChip* chip, int left, int right)
{
    // Scans columns left to right. A column counts as text when any of its pixels has gray below
    // 200, and the width runs from the first such column to the last.
    const QImage image = chip->grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = left; x < right; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 200) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    // Returns 0 when no column is dark. Otherwise, dark columns first at 40 and last at 79 give 79
    // - 40 + 1 = 40.
    return first < 0 ? 0 : last - first + 1;
}

// After each streamed balance, both chips are at least their size hint wide and draw the whole
// number, matched within 3 pixels against the bold font's tight text bounds.
TEST_F(DashboardLayout, BothBalanceChipsShowTheirWholeNumberAfterEachChange)
{
    open(true, QSize(900, 700));
    for (const int balance : {50, 12345, 7, 1000000}) {
        emit CreditService::instance().creditsStream(balance);
        settle();
        for (const QString& name :
             {QStringLiteral("topBarBalanceChip"), QStringLiteral("sidebarBalanceChip")}) {
            auto* chip = find<BalanceChip>(name);
            ASSERT_NE(chip, nullptr);
            ASSERT_EQ(chip->text(), QString::number(balance) + QStringLiteral(" xu"));
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << name.toStdString() << " " << balance;
            QFont font;
            // The font is 14 px for the top-bar chip and 13 px for the sidebar chip.
            font.setPixelSize(name.startsWith(QLatin1String("top")) ? 14 : 13);
            font.setWeight(QFont::Bold);
            const int expected = qRound(QFontMetricsF(font).tightBoundingRect(chip->text()).width());
            // The text starts after the coin (12 + 18 + 8) and, in the sidebar, ends before the add glyph.
            const int right = chip->width() - (name.startsWith(QLatin1String("top")) ? 4 : 12 + 18 + 4);
            // The scan starts at 12 + 18 + 4 = 34, a few pixels before the text. It stops 4 pixels
            // from the right edge for the top chip, or 34 pixels for the sidebar chip.
            EXPECT_NEAR(drawnTextWidth(chip, 12 + 18 + 4, right), expected, 3)
                << name.toStdString() << " draws \"" << chip->text().toStdString() << "\" whole";
        }
    }
    shoot(QStringLiteral("layout_balance_chips_900x700"));
}

// Across four tabs with the notification panel open, every scroll area's bars carry the theme's
// style sheet, and each visible bar is exactly kThickness thick.
TEST_F(DashboardLayout, EveryScrollBarIsTheThemesSlimOne)
{
    open(true, QSize(900, 700));
    state().showNotificationPanel();
    settle();
    for (int tab : {ToolTab::createVideo, ToolTab::photoLibrary, ToolTab::banner, ToolTab::multiAngle}) {
        state().showTab(tab);
        settle();
        for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                const QString where = QStringLiteral("%1 in tab %2").arg(nameOf(area)).arg(tab);
                EXPECT_EQ(bar->styleSheet(), ScrollBarStyle::styleSheet()) << where.toStdString();
                if (!bar->isVisible())
                    continue;
                // Thickness is a vertical bar's width or a horizontal bar's height.
                const int thickness = bar->orientation() == Qt::Vertical ? bar->width() : bar->height();
                EXPECT_EQ(thickness, ScrollBarStyle::kThickness) << where.toStdString();
            }
        }
    }
}

} // namespace
} // namespace velantis::test

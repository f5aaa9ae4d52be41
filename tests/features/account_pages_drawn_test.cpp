// The account pages as they are drawn: the entry animation on grabbed images, and what fits in the
// default window.
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "features/auth/account_page.h"
#include "features/auth/locked_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/login_screen_state.h"
#include "features/auth/register_screen.h"
#include "features/screen_fixture.h"
#include "platform/auth_exception.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"
#include "ui/scroll_bar_style.h"

namespace velantis {
namespace {

// How many dark pixels (text, icons) a region has, where the first one is, and how dark the darkest is.
struct Ink {
    // Count of pixels darker than the threshold in inkIn. Zero means the region holds nothing dark
    // enough to count.
    int count = 0;
    // Row of the first dark pixel found, or -1 while none has been found.
    int top = -1;
    // Starts at 255 (white) and only goes down, so a blank region keeps a high value.
    int darkest = 255;
};

// Rows are the outer loop, so the first dark pixel met lies on the region's highest inked row. A
// pixel's value is its brightest channel, so it counts only if all three channels are under 180:
// (170, 120, 90) gives 170 and counts, while (200, 20, 20) gives 200 and does not.
Ink inkIn(const QImage& image, const QRect& region)
{
    Ink ink;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int value = std::max({pixel.red(), pixel.green(), pixel.blue()});
            ink.darkest = std::min(ink.darkest, value);
            if (value < 180) {
                ++ink.count;
                if (ink.top < 0)
                    ink.top = y;
            }
        }
    }
    return ink;
}

class AccountPagesDrawn : public test::ScreenFixture {};

// The entry animation is driven by hand through setCurrentTime, and the window is grabbed at 0,
// 300 and 900 ms, so the frames do not depend on real timing.
TEST_F(AccountPagesDrawn, TheCardFadesInAndSlidesUpOnScreen)
{
    auto* screen = new LoginScreen(account.actions());
    showRoot(screen);
    // The resize comes after showRoot. processEvents then lets the layout settle before the card's
    // position is read.
    window.resize(600, 900); // narrow: nothing dark on the page but the card's content
    QCoreApplication::processEvents();
    QVariantAnimation* entry = screen->state()->animController;
    QWidget* card = screen->state()->page()->card();
    // The card is mapped into window coordinates so the rectangle matches the pixels of
    // window.grab().
    const QRect cardRect(card->mapTo(&window, QPoint(0, 0)), card->size());
    // The card's place and the room it slides through below it.
    const QRect region =
        cardRect.adjusted(0, 0, 0, int(cardRect.height() * 0.2)).intersected(QRect(QPoint(), window.size()));
    // Each call jumps the animation to the given time, then paints the whole window and measures
    // ink in the fixed region.
    const auto drawnAt = [&](int ms) {
        entry->setCurrentTime(ms);
        return inkIn(window.grab().toImage(), region);
    };

    const Ink start = drawnAt(0);
    const Ink middle = drawnAt(300);
    const Ink end = drawnAt(900);
    // An assertion rather than an expectation: if the form never draws, the start and middle
    // comparisons below would mean nothing.
    ASSERT_GT(end.count, 500) << "the form's text is drawn at the end";
    EXPECT_EQ(start.count, 0) << "nothing of the card shows at the start";
    EXPECT_GT(start.darkest, 200);
    // A higher darkest value is lighter. In the middle frame, the card's darkest pixel must be at
    // least 30 levels lighter than at the end, showing partial opacity.
    EXPECT_GT(middle.darkest, end.darkest + 30) << "half faded in the middle";
    // A larger top is lower on screen. Midway, the first inked row must sit more than 10 px below
    // its final row but less than 15% of the card's height below it.
    EXPECT_GT(middle.top, end.top + 10) << "still below its place in the middle";
    EXPECT_LT(middle.top, end.top + 0.15 * cardRect.height());
}

// Starting and ending an action moves neither the focus nor the page: a busy button that gave its
// focus away would put a ring on "Đăng ký ngay", scroll the page, or select a whole field.
TEST_F(AccountPagesDrawn, FocusAndScrollStayWhileAnActionRuns)
{
    // registration chooses whether registerLink is clicked before filling the form. button is the
    // object name of the button under test.
    struct Case {
        bool registration;
        const char* button;
    };
    const Case cases[] = {
        {false, "signInButton"}, {false, "googleButton"}, {true, "googleButton"}, {true, "registerButton"}};
    // Each case clears the fixture's navigator pointer, then deletes the window's layout and
    // direct child widgets, so showRoot builds a new screen in the same window.
    for (const Case& c : cases) {
        navigator = nullptr;
        delete window.layout();
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        showRoot(new LoginScreen(account.actions()));
        window.resize(1100, 560); // short enough to scroll
        QCoreApplication::processEvents();
        if (c.registration)
            click("registerLink");
        // email is false only for googleButton. It decides both how working() judges the action
        // and which error code the failure carries.
        const bool email = QString::fromLatin1(c.button) != QLatin1String("googleButton");
        for (const auto& [input, text] :
             {std::pair{"name", "Ada"}, std::pair{"email", "ada@example.org"},
              std::pair{"password", "secret1"}, std::pair{"confirm", "secret1"}}) {
            // Only inputs the current page has are filled; the sign-in page, for instance, may
            // have no name or confirm field.
            if (find<QLineEdit>(QString::fromLatin1(input) + "Input"))
                type(QString::fromLatin1(input), QString::fromLatin1(text));
        }
        auto* scroll = find<QScrollArea>("accountScroll");
        // Without a scroll range, an unchanged scroll value would prove nothing.
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << c.button;
        AppButton* button = find<AppButton>(c.button);
        // Brings the button into view first, so the recorded value is the baseline every later
        // check compares against.
        scroll->ensureWidgetVisible(button);
        const int scrolled = scroll->verticalScrollBar()->value();

        const auto expectStill = [&](const char* when) {
            EXPECT_EQ(QApplication::focusWidget(), button) << c.button << " " << when;
            EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled) << c.button << " " << when;
            for (QLineEdit* field : navigator->top()->findChildren<QLineEdit*>())
                EXPECT_FALSE(field->hasSelectedText()) << qPrintable(field->objectName()) << " " << when;
        };
        // The Google button offers "Hủy" while its sign-in runs instead of turning busy.
        const auto working = [&] {
            return email ? button->isBusy() : button->text() == QStringLiteral("Hủy");
        };
        // A mouse click rather than a programmatic click, so focus handling on press is exercised
        // as with a user.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(working()) << c.button;
        expectStill("while busy");
        // Fails the most recent call the fake account recorded, which is the one this click
        // started.
        account.fail(int(account.calls().size()) - 1, AuthException(email ? "wrong-password" : "x", "x"));
        EXPECT_FALSE(working()) << c.button;
        expectStill("after the failure");
    }
}

// Sums the absolute channel differences and accepts under 24: (100, 100, 100) against (110, 105,
// 100) gives 15 and is near, while against (110, 110, 105) it gives 25 and is not.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
}

// With the product's theme: fonts and sizes as the user sees them.
class ThemedAccountPages : public ::testing::Test {
protected:
    // The theme is set on the whole application before each test. TearDown clears the application
    // stylesheet.
    void SetUp() override { applyTheme(*qApp, AppTheme::lightTheme()); }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Supplies the actions the sign-in and registration screens are built with.
    test::FakeAccount account;
};

// Each page gets its own window. At 1280 x 720 it must not scroll and every key button must lie
// wholly in the viewport. At 1280 x 480 it must scroll, with the bar's handle drawn in the theme's
// colour.
TEST_F(ThemedAccountPages, TheDefaultWindowShowsEachPageWholeAndASmallerOneScrollsWithAThemedBar)
{
    struct Case {
        const char* page;
        // make builds a new page for each case. scroll names that page's scroll area, and
        // keyButtons are the AppButton names that must fit.
        std::function<QWidget*()> make;
        const char* scroll;
        QStringList keyButtons;
    };
    const Case cases[] = {
        {"sign-in",
         [&] { return new LoginScreen(account.actions()); },
         "accountScroll",
         {"googleButton", "signInButton", "registerLink"}},
        {"registration",
         [&] { return new RegisterScreen(account.actions()); },
         "accountScroll",
         {"backButton", "googleButton", "registerButton", "signInLink"}},
        {"locked", [] { return new LockedScreen; }, "lockedScroll", {"signOutButton"}},
    };
    for (const Case& c : cases) {
        // A window per case; it and the page it holds are destroyed at the end of each iteration.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(c.make());
        window.resize(1280, 720);
        window.show();
        // Waits until the window is exposed, so sizes and scroll-bar visibility are read from a
        // real layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
        QCoreApplication::processEvents();
        auto* scroll = window.findChild<QScrollArea*>(c.scroll);
        ASSERT_NE(scroll, nullptr) << c.page;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << c.page << " scrolls at 1280 x 720";
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << c.page;
        // The viewport's own rectangle. Each button is mapped into it, so contains() checks the
        // whole button, not only its top-left corner.
        const QRect viewport(QPoint(), scroll->viewport()->size());
        for (const QString& name : c.keyButtons) {
            auto* button = window.findChild<AppButton*>(name);
            ASSERT_NE(button, nullptr) << qPrintable(name);
            const QRect place(button->mapTo(scroll->viewport(), QPoint()), button->size());
            EXPECT_TRUE(viewport.contains(place)) << c.page << ": " << qPrintable(name) << " is cut";
        }

        window.resize(1280, 480);
        QCoreApplication::processEvents();
        QScrollBar* bar = scroll->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0) << c.page << " scrolls in a short window";
        ASSERT_TRUE(bar->isVisible()) << c.page;
        // Only the bar is grabbed, and only its middle column is sampled. More than 30 rows near
        // the handle colour count as the handle being drawn.
        const QImage drawn = bar->grab().toImage();
        int handle = 0;
        for (int y = 0; y < drawn.height(); ++y)
            handle += near(drawn.pixelColor(drawn.width() / 2, y), ScrollBarStyle::handleColor());
        EXPECT_GT(handle, 30) << c.page << ": the handle is drawn in the theme's colour";
    }
}

} // namespace
} // namespace velantis

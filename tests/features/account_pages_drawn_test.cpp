// The account pages as they are drawn: the entry animation on grabbed images, and what fits in the
// default window.
#include <QVariantAnimation>

#include "features/auth/account_page.h"
#include "features/auth/login_screen.h"
#include "features/auth/login_screen_state.h"
#include "features/screen_fixture.h"

namespace velantis {
namespace {

// How many dark pixels (text, icons) a region has, where the first one is, and how dark the darkest is.
struct Ink {
    int count = 0;
    int top = -1;
    int darkest = 255;
};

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

TEST_F(AccountPagesDrawn, TheCardFadesInAndSlidesUpOnScreen)
{
    auto* screen = new LoginScreen(account.actions());
    showRoot(screen);
    window.resize(600, 900); // narrow: nothing dark on the page but the card's content
    QCoreApplication::processEvents();
    QVariantAnimation* entry = screen->state()->animController;
    QWidget* card = screen->state()->page()->card();
    const QRect cardRect(card->mapTo(&window, QPoint(0, 0)), card->size());
    // The card's place and the room it slides through below it.
    const QRect region =
        cardRect.adjusted(0, 0, 0, int(cardRect.height() * 0.2)).intersected(QRect(QPoint(), window.size()));
    const auto drawnAt = [&](int ms) {
        entry->setCurrentTime(ms);
        return inkIn(window.grab().toImage(), region);
    };

    const Ink start = drawnAt(0);
    const Ink middle = drawnAt(300);
    const Ink end = drawnAt(900);
    ASSERT_GT(end.count, 500) << "the form's text is drawn at the end";
    EXPECT_EQ(start.count, 0) << "nothing of the card shows at the start";
    EXPECT_GT(start.darkest, 200);
    EXPECT_GT(middle.darkest, end.darkest + 30) << "half faded in the middle";
    EXPECT_GT(middle.top, end.top + 10) << "still below its place in the middle";
    EXPECT_LT(middle.top, end.top + 0.15 * cardRect.height());
}

} // namespace
} // namespace velantis

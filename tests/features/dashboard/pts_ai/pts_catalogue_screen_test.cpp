// The photo-tool catalogue as drawn in the dashboard's tab 11: tabs and their counts, the filtered
// grid, prices that follow the remote configuration, opening a tool and coming back, and the icons.
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>

#include "core/account/credit_service.h"
#include "features/dashboard/pts_ai/pts_fixture.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_category_tab.h"
#include "features/dashboard/tools/pts_ai/pts_tool_card.h"
#include "features/dashboard/tools/pts_ai/pts_tool_grid.h"
#include "ui/icon_font.h"
#include "ui/scroll_bar_style.h"

namespace velantis::test {
namespace {

// Adds one helper to PtsFixture, which supplies find, catalogue, window, settle, oneClick,
// drawnAt, looksSettled and openTool.
class PtsCatalogueScreen : public PtsFixture {
protected:
    // Lists the ids of the cards that are visible, in grid order; filtered-out cards stay in
    // cards() but are hidden.
    QStringList shownCards() const
    {
        QStringList ids;
        for (PtsToolCard* card : find<PtsToolGrid>(QStringLiteral("toolGrid"))->cards())
            if (card->isVisible())
                ids.append(card->tool().id);
        return ids;
    }
};

TEST_F(PtsCatalogueScreen, TabsFilterTheGridAndTheSubtitleCountsWhatShows)
{
    PtsAiScreenState& screen = catalogue();
    EXPECT_EQ(screen.selectedCategory, QStringLiteral("all"));
    EXPECT_TRUE(screen.tab("all")->isSelected());
    // Under "all" the grid shows all ten tools, with remove_bg first.
    EXPECT_EQ(shownCards().size(), 10);
    EXPECT_EQ(shownCards().first(), QStringLiteral("remove_bg"));
    EXPECT_EQ(screen.subtitle()->text(), QStringLiteral("Chỉnh sửa ảnh chuyên nghiệp · 10 công cụ"));

    // Each case gives a tab id, its expected count and the ids shown in order; 1+4+4+1 adds up to
    // the ten under "all".
    const QList<std::tuple<QString, int, QStringList>> cases{
        {"photo_fix", 1, {"remove_bg"}},
        {"creative", 4, {"color_grade", "relight", "face_enhance", "style_transfer"}},
        {"ai_generate", 4, {"outpaint", "inpaint", "text_to_image", "sketch_to_photo"}},
        {"velantis_ai", 1, {"costume_ai"}},
        {"all", 10, {}},
    };
    for (const auto& [id, count, ids] : cases) {
        QTest::mouseClick(screen.tab(id), Qt::LeftButton);
        settle();
        // The tab's count badge must equal the number of cards the grid then shows.
        EXPECT_EQ(screen.tab(id)->count(), count) << id.toStdString();
        EXPECT_TRUE(screen.tab(id)->isSelected());
        EXPECT_EQ(shownCards().size(), count) << id.toStdString();
        if (!ids.isEmpty()) {
            EXPECT_EQ(shownCards(), ids) << id.toStdString();
        }
        // The subtitle's number follows the shown count, e.g. "4 công cụ" under "creative".
        EXPECT_EQ(screen.subtitle()->text(),
                  QStringLiteral("Chỉnh sửa ảnh chuyên nghiệp · %1 công cụ").arg(count));
    }
    EXPECT_TRUE(find<QWidget>(QStringLiteral("toolCountChip"))->isVisible());
}

// The window sizes the catalogue is looked at, with the columns its grid then has.
struct WindowCase {
    QSize size;
    int columns;
};
// Each size maps to an expected column count: 900x700 gives 2 columns, 1280x720 gives 3 and
// 1600x1000 gives 4.
const WindowCase kWindows[] = {{{900, 700}, 2}, {{1280, 720}, 3}, {{1600, 1000}, 4}};

TEST_F(PtsCatalogueScreen, CardsAreTwoAndAHalfTimesAsWideAsHighInAsManyColumnsAsLeaveRoom)
{
    auto* grid = find<PtsToolGrid>(QStringLiteral("toolGrid"));
    const QList<PtsToolCard*> cards = grid->cards();
    ASSERT_EQ(cards.size(), 10);
    // Card 0 and card columns-1 share a row; card columns starts the next row, below the first
    // card and aligned with its left edge.
    for (const WindowCase& test : kWindows) {
        SCOPED_TRACE(testing::Message() << test.size.width() << "x" << test.size.height());
        window->resize(test.size);
        settle();
        const int columns = test.columns;
        const QRect first = cards.at(0)->geometry();
        EXPECT_GE(first.width(), PtsToolGrid::kMinCellWidth);
        // Width over height must be 2.5 within 0.05, e.g. a 250-pixel-wide card is 98 to 102
        // pixels high.
        EXPECT_NEAR(double(first.width()) / first.height(), 2.5, 0.05);
        EXPECT_EQ(cards.at(columns - 1)->geometry().top(), first.top());
        EXPECT_GT(cards.at(columns)->geometry().top(), first.bottom());
        EXPECT_EQ(cards.at(columns)->geometry().left(), first.left());
        // The row's last card must end inside the grid, so the columns fit the width.
        EXPECT_LE(cards.at(columns - 1)->geometry().right(), grid->width());
    }
}

TEST_F(PtsCatalogueScreen, EveryNameAndDescriptionReadsWholeAndNoBadgeCoversThePrice)
{
    // Three-digit prices: the widest chip leaves the least room.
    for (const PtsTool& tool : ptsTools())
        oneClick.prices[QStringLiteral("pts_") + tool.id] = 150;
    // The config-change signal makes the cards read the new prices.
    emit CreditService::instance().configChanges();
    for (const WindowCase& test : kWindows) {
        window->resize(test.size);
        settle();
        for (const PtsTool& tool : ptsTools()) {
            SCOPED_TRACE(testing::Message()
                         << test.size.width() << "x" << test.size.height() << " " << tool.id.toStdString());
            PtsToolCard* card = catalogue().card(tool.id);
            const PtsToolCard::TextLayout texts = card->textLayout();
            ASSERT_FALSE(texts.price.isEmpty());
            EXPECT_TRUE(QRectF(card->rect()).contains(texts.price));
            // With at most two lines each, and lines that rejoin with spaces into the full name
            // and description, no text is cut.
            EXPECT_LE(texts.nameLines.size(), 2);
            EXPECT_LE(texts.descriptionLines.size(), 2);
            EXPECT_EQ(texts.nameLines.join(QLatin1Char(' ')), tool.name);
            EXPECT_EQ(texts.descriptionLines.join(QLatin1Char(' ')), tool.desc);
            // The name and description must both end left of the price chip.
            EXPECT_LE(texts.name.right(), texts.price.left());
            EXPECT_LE(texts.description.right(), texts.price.left());
            EXPECT_GE(texts.name.top(), 0);
            // The description's top plus its line count times its height must stay inside the
            // card, so its last line is not clipped.
            EXPECT_LE(texts.description.top() + texts.descriptionLines.size() * texts.description.height(),
                      card->height());
            if (tool.badge.isEmpty()) {
                EXPECT_TRUE(texts.badge.isEmpty());
            } else {
                ASSERT_FALSE(texts.badge.isEmpty());
                EXPECT_LE(texts.badge.right(), texts.price.left());
                // When a badge is drawn, it sits left of the price and does not overlap it.
                EXPECT_FALSE(texts.badge.intersects(texts.price));
            }
        }
    }
}

TEST_F(PtsCatalogueScreen, TheCatalogueAndTheWorkspaceUseTheThemesSlimScrollBars)
{
    window->resize(900, 700);
    settle();
    // Checks every scroll area under ptsAiScreen: both of its bars carry the theme's style sheet,
    // and each visible bar is kThickness across.
    const auto expectSlim = [this](const char* where) {
        for (QAbstractScrollArea* area :
             find<PtsAiScreen>(QStringLiteral("ptsAiScreen"))->findChildren<QAbstractScrollArea*>()) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                const std::string name = (QLatin1String(where) + QLatin1Char(' ') + area->objectName() +
                                          QLatin1Char(' ') + area->metaObject()->className())
                                             .toStdString();
                EXPECT_EQ(bar->styleSheet(), ScrollBarStyle::styleSheet()) << name;
                if (!bar->isVisible())
                    continue;
                EXPECT_EQ(bar->orientation() == Qt::Vertical ? bar->width() : bar->height(),
                          ScrollBarStyle::kThickness)
                    << name;
            }
        }
    };
    expectSlim("catalogue");
    // The workspace is opened inside the same screen, so it is checked with the same helper.
    openTool(QStringLiteral("inpaint"));
    expectSlim("workspace");
}

TEST_F(PtsCatalogueScreen, PricesShowFromOneCreditAndFollowConfigurationChanges)
{
    PtsAiScreenState& screen = catalogue();
    // Relight has no price configured at first and shows 0; after "pts_relight" is set to 25, only
    // relight changes.
    EXPECT_EQ(screen.card("relight")->price(), 0);
    oneClick.prices["pts_relight"] = 25;
    emit CreditService::instance().configChanges();
    settle();
    EXPECT_EQ(screen.card("relight")->price(), 25);
    EXPECT_EQ(screen.card("inpaint")->price(), 0);
}

TEST_F(PtsCatalogueScreen, ACardOpensItsWorkspaceInPlaceAndBackKeepsTheTab)
{
    PtsAiScreenState& screen = catalogue();
    // A tab other than "all" is chosen so the test can show that going back keeps it.
    QTest::mouseClick(screen.tab("creative"), Qt::LeftButton);
    settle();
    QTest::mouseClick(screen.card("relight"), Qt::LeftButton);
    settle();
    ASSERT_NE(screen.workspace(), nullptr);
    EXPECT_TRUE(screen.workspace()->isVisible());
    EXPECT_FALSE(screen.catalogue()->isVisible());
    EXPECT_EQ(screen.workspace()->tool.id, QStringLiteral("relight"));

    QTest::mouseClick(find<QWidget>(QStringLiteral("backButton")), Qt::LeftButton);
    settle();
    // Going back destroys the workspace: the state drops it, and no widget named ptsAiWorkspace
    // remains.
    EXPECT_EQ(screen.workspace(), nullptr);
    EXPECT_EQ(find<PtsAiWorkspace>(QStringLiteral("ptsAiWorkspace")), nullptr);
    EXPECT_TRUE(screen.catalogue()->isVisible());
    EXPECT_EQ(screen.selectedCategory, QStringLiteral("creative"));
    EXPECT_FALSE(screen.hoveredToolId);

    // Entering the tab again starts over on "all".
    state().showTab(ToolTab::banner);
    settle();
    state().showTab(ToolTab::ptsAi);
    settle();
    EXPECT_EQ(catalogue().selectedCategory, QStringLiteral("all"));
}

TEST_F(PtsCatalogueScreen, HoveringACardTintsItAndLeavingClearsIt)
{
    PtsAiScreenState& screen = catalogue();
    PtsToolCard* card = screen.card("color_grade");
    QTest::mouseMove(card, card->rect().center());
    settle();
    // An enter event is sent to the card directly after the move, so the hover does not rest on
    // the move alone.
    QEnterEvent enter(card->rect().center(), card->mapTo(window, card->rect().center()),
                      card->mapToGlobal(card->rect().center()));
    QCoreApplication::sendEvent(card, &enter);
    settle();
    EXPECT_EQ(screen.hoveredToolId, QStringLiteral("color_grade"));
    EXPECT_TRUE(card->isHovered());
    // Leaving clears both the screen's hovered id and the card's own flag, while the pointing-hand
    // cursor stays set on the card.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    settle();
    EXPECT_FALSE(screen.hoveredToolId);
    EXPECT_FALSE(card->isHovered());
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PtsCatalogueScreen, ATabChangeFadesBetweenTheWhiteAndTheGoldLook)
{
    PtsAiScreenState& screen = catalogue();
    PtsCategoryTab* all = screen.tab("all");
    PtsCategoryTab* creative = screen.tab("creative");
    // Inside the tab's box, clear of its glyph and text.
    const QPoint fill(5, 20);
    // Gold here means red above 200, green above 150 and blue below 140.
    const auto gold = [](const QColor& c) { return c.red() > 200 && c.green() > 150 && c.blue() < 140; };
    ASSERT_TRUE(looksSettled());
    EXPECT_TRUE(gold(drawnAt(all, fill)));
    EXPECT_EQ(drawnAt(creative, fill), QColor(Qt::white));

    // Right after the switch, selection is already set but the drawing still shows the old looks;
    // only once the looks settle do creative and all swap white and gold.
    screen.selectCategory(QStringLiteral("creative"));
    EXPECT_TRUE(creative->isSelected());
    EXPECT_EQ(drawnAt(creative, fill), QColor(Qt::white)) << "the change starts from the old look";
    EXPECT_TRUE(gold(drawnAt(all, fill)));

    ASSERT_TRUE(looksSettled());
    EXPECT_TRUE(gold(drawnAt(creative, fill)));
    EXPECT_EQ(drawnAt(all, fill), QColor(Qt::white));
}

TEST_F(PtsCatalogueScreen, AHoveredCardFadesIntoItsHoverLookAndBack)
{
    PtsAiScreenState& screen = catalogue();
    PtsToolCard* card = screen.card("color_grade");
    // Sampled 60% across and 12 pixels down, inside the card's tint but away from its text.
    const QPoint inside(card->width() * 6 / 10, 12);
    // The corner where the forward arrow shows, counted in pixels of the tool's colour.
    const QRect corner(card->width() - 4 - 24, card->height() - 5 - 22, 18, 18);
    const auto arrowPixels = [&] {
        const QImage drawn = window->grab().toImage();
        int coloured = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                coloured += drawn.pixelColor(card->mapTo(window, QPoint(x, y))).hsvSaturation() > 80 ? 1 : 0;
        return coloured;
    };
    // An earlier case may have left the pointer over this card: it leaves first.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    ASSERT_FALSE(screen.hoveredToolId);
    ASSERT_TRUE(looksSettled());
    EXPECT_EQ(drawnAt(card, inside), QColor(Qt::white));
    EXPECT_EQ(arrowPixels(), 0);

    screen.setHovered(QStringLiteral("color_grade"), true);
    EXPECT_TRUE(card->isHovered());
    EXPECT_EQ(drawnAt(card, inside), QColor(Qt::white)) << "the change starts from the old look";
    EXPECT_EQ(arrowPixels(), 0);
    ASSERT_TRUE(looksSettled());
    EXPECT_NE(drawnAt(card, inside), QColor(Qt::white));
    EXPECT_GT(arrowPixels(), 5);

    screen.setHovered(QStringLiteral("color_grade"), false);
    // Straight after unhovering, the arrow is still drawn, since the fade back starts from the
    // hover look.
    EXPECT_GT(arrowPixels(), 5);
    ASSERT_TRUE(looksSettled());
    EXPECT_EQ(drawnAt(card, inside), QColor(Qt::white));
    EXPECT_EQ(arrowPixels(), 0);
}

TEST_F(PtsCatalogueScreen, EveryToolAndCategoryGlyphIsInTheIconFont)
{
    ASSERT_TRUE(IconFont::ensureLoaded());
    const QFontMetrics metrics(IconFont::font(20));
    // Every tool and category icon must be a code point the icon font has, or it would draw as a
    // missing glyph.
    for (const PtsTool& tool : ptsTools())
        EXPECT_TRUE(metrics.inFont(QChar(tool.icon))) << tool.id.toStdString();
    for (const PtsCategory& category : ptsCategories())
        EXPECT_TRUE(metrics.inFont(QChar(category.icon))) << category.id.toStdString();

    // Each card's tile is drawn with its glyph: near-white pixels inside the gradient square.
    for (const PtsTool& tool : ptsTools()) {
        PtsToolCard* card = catalogue().card(tool.id);
        const QImage drawn = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The sampled square is 25x25 pixels, x 30 to 54 around the card's middle row; at least
        // nine near-white, low-saturation pixels there show the glyph was drawn.
        const int middle = (drawn.height() - 2) / 2; // the card's box is 3 px from the top, 5 from the bottom
        int light = 0;
        for (int y = middle - 12; y <= middle + 12; ++y)
            for (int x = 30; x <= 54; ++x)
                light +=
                    qGray(drawn.pixel(x, y)) > 235 && QColor(drawn.pixel(x, y)).hsvSaturation() < 20 ? 1 : 0;
        EXPECT_GT(light, 8) << tool.id.toStdString();
    }
}

} // namespace
} // namespace velantis::test

// The stock-photo library against recording fakes: what each page request asks for, searches and
// chips, paging, the loads the library starts by itself, and choosing a photo.
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/tools/photo_library/photo_library_panel.h"
#include "features/dashboard/tools/photo_library/photo_library_tool.h"
#include "features/dashboard/tools/photo_library/stock_photo_card.h"
#include "platform/http_client.h"
#include "support/chip_row_checks.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/streaming_http_server.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/chip.h"
#include "ui/loading_dialog.h"
#include "ui/network_image.h"
#include "ui/snack_bar.h"
#include "ui/virtual_grid.h"

namespace velantis::test {
namespace {

using Search = std::pair<int, QString>;

// The picture address is about:blank, so a card never loads a picture from the network.
QVariantMap photo(int id, const QString& alt = {})
{
    // Not fetched: a card's picture address must not reach any network in a test.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("photographer"), QStringLiteral("Ana")},
            {QStringLiteral("src_large"), QStringLiteral("about:blank")},
            {QStringLiteral("alt"), alt}};
}

// `count` photos of page `page`, of `total` results.
QVariantMap page(int pageNumber, int count, int total)
{
    // Ids are pageNumber * 1000 + i, so photos on different pages never share an id while a page
    // has fewer than 1000: the fourth photo of page 2 is 2003.
    QVariantList photos;
    for (int i = 0; i < count; ++i)
        photos.append(photo(pageNumber * 1000 + i));
    return {{QStringLiteral("photos"), photos},
            {QStringLiteral("page"), pageNumber},
            {QStringLiteral("total_results"), total}};
}

class PhotoLibrary : public DashboardFixture {
protected:
    // Both helpers look the tool and panel up again on each call, so they still work after a test
    // deletes and reopens the window.
    PhotoLibraryTool& tool() const { return *state().photoLibrary; }
    PhotoLibraryPanel* panel() const { return find<PhotoLibraryPanel>(QStringLiteral("photoLibraryPanel")); }
    void enterTab()
    {
        state().selectTab(ToolTab::photoLibrary);
        settle();
    }
    void scrollToEnd()
    {
        VirtualGrid* grid = panel()->grid();
        // Moving the scroll bar to its maximum puts the grid at its end, which is where the
        // library asks for its next page.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        settle();
    }
};

TEST_F(PhotoLibrary, TheStartUpAsksForPageOneOfTheInitialQueryAndFillsTheChips)
{
    // The page source returns 30 photos of 120 for any query, so exactly one page is loaded at
    // start-up.
    fake.galleryPage = [](int n, const QString&) { return page(n, 30, 120); };
    open();
    // The start-up load runs before the tab is entered and asks for page 1 of the initial English
    // query, so nothing is translated.
    EXPECT_EQ(fake.gallerySearches, (QList<Search>{{1, QStringLiteral("clothing fashion outfit")}}));
    EXPECT_TRUE(fake.translated.isEmpty());
    EXPECT_EQ(tool().galleryPhotos.size(), 30);
    EXPECT_EQ(tool().galleryTotalResults, 120);
    // Index 6 is the swimwear category; the chip test below clicks chip 6 and gets the swimwear
    // query.
    ASSERT_EQ(tool().galleryCategories.size(), 8);
    EXPECT_EQ(tool().galleryCategories[6].value(QStringLiteral("name")).toString(), QStringLiteral("Đồ Bơi"));

    enterTab();
    EXPECT_EQ(fake.gallerySearches.size(), 1) << "a loaded library does not load again on entry";
    EXPECT_EQ(panel()->countLabel()->text(), QStringLiteral("120 kết quả"));
    ASSERT_EQ(panel()->chips().size(), 8);
    EXPECT_TRUE(panel()->chips()[0]->isSelected());
    // Four columns, 12 pixels apart, each cell 0.65 times as wide as high.
    auto* first = qobject_cast<StockPhotoCard*>(panel()->grid()->cell(0));
    auto* fifth = qobject_cast<StockPhotoCard*>(panel()->grid()->cell(4));
    ASSERT_TRUE(first && fifth);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(panel()->grid()->cell(3)->x(), 3 * (first->width() + 12));
    EXPECT_EQ(fifth->x(), 0);
    EXPECT_EQ(fifth->y(), first->height() + 12);
    EXPECT_NEAR(double(first->width()) / first->height(), 0.65, 0.01);
}

TEST_F(PhotoLibrary, VietnameseLettersAreFoundInEitherCase)
{
    // A Vietnamese letter in either case counts, and so does a base letter with a combining
    // accent. Plain ASCII text is rejected even when it spells a Vietnamese word.
    const std::pair<const char*, bool> cases[] = {
        {"áo dài", true}, {"ĐẦM", true},        {"quần đùi", true},
        {"jeans", false}, {"Quan Jean", false}, {"ao\u0301", true}, // a base letter with a combining accent
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(PhotoLibraryTool::isVietnamese(QString::fromUtf8(text)), expected) << text;
}

TEST_F(PhotoLibrary, ASearchSendsTheTranslationKeepsTheTypedTextAndSelectsAll)
{
    open();
    enterTab();
    // A category is chosen first, so the test can show that a search resets the category to "all".
    tool().selectCategory(QStringLiteral("dress"));
    settle();
    fake.translations[QStringLiteral("áo dài đỏ")] = QStringLiteral("red ao dai");
    // The padded text is trimmed before it is translated and stored as the query, while the field
    // keeps its padding.
    panel()->searchField()->setText(QStringLiteral("  áo dài đỏ "));
    QTest::keyClick(panel()->searchField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(fake.translated, QStringList{QStringLiteral("áo dài đỏ")});
    EXPECT_EQ(fake.gallerySearches.constLast(), Search(1, QStringLiteral("red ao dai")));
    EXPECT_EQ(tool().galleryQuery, QStringLiteral("áo dài đỏ"));
    EXPECT_EQ(tool().galleryCategoryId, QStringLiteral("all"));
    EXPECT_TRUE(panel()->chips()[0]->isSelected());
    EXPECT_EQ(panel()->searchField()->text(), QStringLiteral("  áo dài đỏ ")) << "the field keeps its text";

    panel()->searchField()->setText(QStringLiteral("  denim jacket "));
    QTest::keyClick(panel()->searchField(), Qt::Key_Return);
    settle();
    // A query without a Vietnamese letter is sent as typed and never translated.
    EXPECT_EQ(fake.translated.size(), 1) << "no translation without a Vietnamese letter";
    EXPECT_EQ(fake.gallerySearches.constLast(), Search(1, QStringLiteral("denim jacket")));

    const qsizetype before = fake.gallerySearches.size();
    panel()->searchField()->setText(QStringLiteral("   "));
    QTest::keyClick(panel()->searchField(), Qt::Key_Return);
    settle();
    // Text made only of spaces trims to nothing, so no search is sent.
    EXPECT_EQ(fake.gallerySearches.size(), before) << "a blank search does nothing";
}

TEST_F(PhotoLibrary, EveryPageOfAVietnameseQueryIsTranslatedAndAFailedTranslationSendsItAsTyped)
{
    fake.galleryPage = [](int n, const QString&) { return page(n, 30, 90); };
    open();
    enterTab();
    // With translation failing, page 1 goes out in the Vietnamese form. Page 2 is translated
    // again, so each page of a Vietnamese query is translated on its own request.
    fake.failing.insert(QStringLiteral("translateToEnglish"));
    tool().search(QStringLiteral("váy"));
    settle();
    EXPECT_EQ(fake.gallerySearches.constLast(), Search(1, QStringLiteral("váy")));
    fake.failing.clear();
    scrollToEnd();
    EXPECT_EQ(fake.gallerySearches.constLast(), Search(2, QStringLiteral("en: váy")));
    EXPECT_EQ(fake.translated.size(), 2);
}

TEST_F(PhotoLibrary, AChipEmptiesTheFieldAndLoadsItsQuery)
{
    open();
    enterTab();
    panel()->searchField()->setText(QStringLiteral("áo"));
    QTest::keyClick(panel()->searchField(), Qt::Key_Return);
    settle();
    QTest::mouseClick(panel()->chips()[6], Qt::LeftButton);
    settle();
    EXPECT_EQ(panel()->searchField()->text(), QString());
    EXPECT_EQ(tool().galleryCategoryId, QStringLiteral("swimwear"));
    EXPECT_TRUE(panel()->chips()[6]->isSelected());
    EXPECT_FALSE(panel()->chips()[0]->isSelected());
    EXPECT_EQ(fake.gallerySearches.constLast(), Search(1, QStringLiteral("swimwear bikini")));
}

TEST_F(PhotoLibrary, TheNextPageLoadsAtTheEndOnlyWhileFewerPhotosThanTheTotalAreLoaded)
{
    // With 30 results, one full page holds them all. With 31, page 2 holds min(30, 31 - 30) = 1
    // photo. Scrolling to the end twice shows that no further page is asked for after the last
    // one.
    for (const int total : {30, 31}) {
        SCOPED_TRACE(total);
        fake.gallerySearches.clear();
        fake.galleryPage = [total](int n, const QString&) {
            return page(n, std::min(30, total - (n - 1) * 30), total);
        };
        open();
        enterTab();
        scrollToEnd();
        scrollToEnd();
        if (total == 30) {
            EXPECT_EQ(fake.gallerySearches.size(), 1);
            EXPECT_EQ(tool().galleryPhotos.size(), 30);
        } else {
            ASSERT_EQ(fake.gallerySearches.size(), 2);
            EXPECT_EQ(fake.gallerySearches[1].first, 2);
            EXPECT_EQ(tool().galleryPhotos.size(), 31);
            EXPECT_EQ(panel()->grid()->count(), 31);
        }
        // The window is deleted so the next total starts from a fresh start-up load.
        delete window;
        window = nullptr;
    }
}

TEST_F(PhotoLibrary, OnlyOneLoadRunsAndAChipChosenMeanwhileLoadsWhenItEnds)
{
    fake.galleryPage = [](int n, const QString& query) {
        QVariantMap result = page(n, 2, 2);
        result[QStringLiteral("query")] = query;
        return result;
    };
    // The start-up search is held, so the tab shows the spinner at index 0 and a load is still
    // running.
    fake.hold(QStringLiteral("searchGallery"));
    open();
    enterTab();
    EXPECT_EQ(panel()->results()->currentIndex(), 0) << "the spinner while the first page loads";
    // Both the chip choice and the forced reload come while the first load runs. Neither starts a
    // request, though the chip is selected at once.
    tool().selectCategory(QStringLiteral("jacket"));
    tool().loadGallery(true);
    settle();
    EXPECT_EQ(fake.gallerySearches.size(), 1) << "no second load while one runs";
    EXPECT_TRUE(panel()->chips()[4]->isSelected());
    fake.release(QStringLiteral("searchGallery"));
    settle();
    EXPECT_EQ(fake.gallerySearches, (QList<Search>{{1, QStringLiteral("clothing fashion outfit")},
                                                   {1, QStringLiteral("jacket coat outerwear")}}));
    // Once the held load ends, the chip's page 1 loads and its 2 photos replace the first query's
    // list.
    EXPECT_EQ(tool().galleryPhotos.size(), 2) << "the chip's page replaces the earlier query's";
}

TEST_F(PhotoLibrary, AFailedLoadIsShownAndNotAskedAgainUntilTheUserActs)
{
    fake.failing.insert(QStringLiteral("searchGallery"));
    open();
    enterTab();
    // A failed start-up load leaves the library unloaded, so entering the tab tries once more.
    EXPECT_EQ(fake.gallerySearches.size(), 2) << "the start-up's load, then the tab's own";
    SnackBar* snack = SnackBar::current(window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Lỗi tải gallery: Exception: searchGallery failed"));
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Red);
    // Three rebuilds after the failure start no request, so the library does not retry by itself
    // in a loop.
    for (int i = 0; i < 3; ++i) {
        tool().update([] {});
        settle();
    }
    EXPECT_EQ(fake.gallerySearches.size(), 2) << "rebuilds after a failure load nothing";
    EXPECT_FALSE(tool().isGalleryLoading);

    fake.failing.clear();
    tool().selectCategory(QStringLiteral("shirt"));
    settle();
    // Choosing a category is a user action, so it loads again.
    EXPECT_EQ(fake.gallerySearches.size(), 3);
    EXPECT_EQ(panel()->results()->currentIndex(), 1) << "loaded without photos: the empty state";
    EXPECT_EQ(panel()->countLabel()->text(), QStringLiteral("0 kết quả"));
    EXPECT_TRUE(panel()->countLabel()->isVisible());
}

// Offline after a search found nine: a chip's page fails, and no photo shows under the count line.
TEST_F(PhotoLibrary, TheCountLineFollowsTheListShownAfterAFailedSearch)
{
    // All nine results fit on page 1, so there is no next page to ask for.
    fake.galleryPage = [](int n, const QString&) { return page(n, 9, 9); };
    open();
    enterTab();
    EXPECT_EQ(panel()->countLabel()->text(), QStringLiteral("9 kết quả"));

    fake.failing.insert(QStringLiteral("searchGallery"));
    tool().selectCategory(QStringLiteral("shirt"));
    settle();
    // After a failed category load the list is empty, and the count line shows 0 to match the
    // empty list, not the earlier nine.
    EXPECT_EQ(panel()->results()->currentIndex(), 1) << "no photos: the empty state";
    EXPECT_TRUE(panel()->countLabel()->isVisible());
    EXPECT_EQ(panel()->countLabel()->text(), QStringLiteral("0 kết quả"));
    const qsizetype searches = fake.gallerySearches.size();
    scrollToEnd();
    EXPECT_EQ(fake.gallerySearches.size(), searches) << "no next page of a list that never came";
}

TEST_F(PhotoLibrary, AFailedNextPageIsAskedForAgain)
{
    fake.galleryPage = [](int n, const QString&) { return page(n, 30, 200); };
    open();
    enterTab();
    // Page 2 fails, so the current page stays 1.
    fake.failing.insert(QStringLiteral("searchGallery"));
    scrollToEnd();
    EXPECT_EQ(tool().galleryPage, 1);
    fake.failing.clear();
    // The scroll goes back to the top first, so the next scroll to the end is a new arrival there
    // and asks again.
    panel()->grid()->verticalScrollBar()->setValue(0);
    scrollToEnd();
    ASSERT_EQ(fake.gallerySearches.size(), 3);
    EXPECT_EQ(fake.gallerySearches[1].first, 2);
    // The retry asks for page 2 once more, and success gives 30 + 30 = 60 photos.
    EXPECT_EQ(fake.gallerySearches[2].first, 2) << "the failed page again, not the one after it";
    EXPECT_EQ(tool().galleryPhotos.size(), 60);
}

TEST_F(PhotoLibrary, AChosenPhotoIsNamedAfterItsDescriptionOrItsId)
{
    // A photo with a description is named after it plus ".jpg". With an empty or missing
    // description it falls back to pexels_ and its id.
    EXPECT_EQ(PhotoLibraryTool::fileNameFor(photo(77, QStringLiteral("Red dress"))),
              QStringLiteral("Red dress.jpg"));
    EXPECT_EQ(PhotoLibraryTool::fileNameFor(photo(77)), QStringLiteral("pexels_77.jpg"));
    QVariantMap noAlt = photo(5);
    noAlt.remove(QStringLiteral("alt"));
    EXPECT_EQ(PhotoLibraryTool::fileNameFor(noAlt), QStringLiteral("pexels_5.jpg"));
}

TEST_F(PhotoLibrary, ChoosingAPhotoDownloadsItUnderADialogAndOpensTheForm)
{
    fake.galleryPage = [](int n, const QString&) {
        QVariantMap result = page(n, 1, 1);
        QVariantMap first = photo(42);
        // The large-picture address is made unique, so the recorded download shows which address
        // was fetched.
        first[QStringLiteral("src_large")] = QStringLiteral("about:large-42");
        result[QStringLiteral("photos")] = QVariantList{first};
        return result;
    };
    open();
    enterTab();
    fake.hold(QStringLiteral("downloadImage"));
    auto* card = qobject_cast<StockPhotoCard*>(panel()->grid()->cell(0));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    auto* dialog = find<LoadingDialog>(QString());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textLabel()->text(), QStringLiteral("Đang tải ảnh..."));
    // The click lands at the dialog's top-left corner, which stands for a tap outside its box; the
    // dialog must stay open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_NE(find<LoadingDialog>(QString()), nullptr) << "a tap outside does not close it";
    EXPECT_EQ(fake.downloads, QStringList{QStringLiteral("about:large-42")});

    fake.release(QStringLiteral("downloadImage"));
    settle();
    EXPECT_EQ(find<LoadingDialog>(QString()), nullptr);
    // A successful download switches to the create-video tab and gives it the bytes and a name
    // built from the id.
    EXPECT_EQ(state().selectedTab, ToolTab::createVideo);
    EXPECT_EQ(state().createVideo->clothingImage, fake.downloadBytes);
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("pexels_42.jpg"));
    SnackBar* snack = SnackBar::current(window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Đã chọn ảnh! Sẵn sàng tạo video."));
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Green);
}

TEST_F(PhotoLibrary, AFailedDownloadKeepsTheFormAndTheTab)
{
    fake.galleryPage = [](int n, const QString&) { return page(n, 1, 1); };
    // Downloads fail with this message, so the form's earlier file name must survive.
    fake.downloadFailure = QStringLiteral("Download error 404");
    open();
    state().createVideo->clothingFileName = QStringLiteral("mine.jpg");
    enterTab();
    runTask(tool().selectGalleryImage(tool().galleryPhotos.constFirst()));
    settle();
    EXPECT_EQ(state().selectedTab, ToolTab::photoLibrary);
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("mine.jpg"));
    EXPECT_FALSE(state().createVideo->clothingImage.has_value());
    EXPECT_EQ(find<LoadingDialog>(QString()), nullptr);
    ASSERT_NE(SnackBar::current(window), nullptr);
    EXPECT_EQ(SnackBar::current(window)->text(),
              QStringLiteral("Lỗi tải ảnh: Exception: Download error 404"));
}

} // namespace
} // namespace velantis::test

namespace velantis::test {
namespace {

TEST_F(PhotoLibrary, AtTheSmallestWindowTheChipRowScrollsToItsLastChipWhole)
{
    // 900x700 is the smallest window, where the chip row is too narrow for all eight chips and has
    // to scroll.
    open(true, QSize(900, 700));
    enterTab();
    QList<QWidget*> chips;
    for (Chip* chip : panel()->chips())
        chips.append(chip);
    ASSERT_EQ(chips.size(), 8);
    auto* row = find<QScrollArea>(QStringLiteral("galleryChipRow"));
    expectChipRowScrollsToEachEndWhole(row, chips);
    // The row is left scrolled to its end, so the screenshot shows the last chip in full.
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("photo_library_chip_row_end_900x700")));
}

TEST_F(PhotoLibrary, Screenshot)
{
    // Real pictures from a loopback server, so that the grid is drawn as a user sees it.
    StreamingHttpServer server;
    // Loopback HTTP is allowed, so the client will fetch from the local server.
    HttpClient::instance().setAllowLoopbackHttp(true);
    const QColor colours[] = {QColor(0xC9, 0x8B, 0x6B), QColor(0x6B, 0x8E, 0xC9), QColor(0x8E, 0xB5, 0x7A),
                              QColor(0xB5, 0x7A, 0xA8)};
    const char* alts[] = {"Woman in a red summer dress", "", "Man in a denim jacket on a street",
                          "Silk ao dai in a garden"};
    QVariantList photos;
    // Twelve photos cycle through four colours and four descriptions, one of them empty, so the
    // grid shows both kinds of caption.
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("/photo/%1.png").arg(i);
        server.route(path,
                     StreamingHttpServer::fromData(solidPng(QSize(400, 600), colours[i % 4]), "image/png"));
        photos.append(QVariantMap{{QStringLiteral("id"), 5000 + i},
                                  {QStringLiteral("photographer"), QStringLiteral("Ana Lima")},
                                  {QStringLiteral("src_large"), server.origin() + path},
                                  {QStringLiteral("alt"), QString::fromUtf8(alts[i % 4])}});
    }
    // Only page 1 has photos. total_results equals the 12 served, so the library has no reason to
    // ask for more.
    fake.galleryPage = [photos](int n, const QString&) {
        return QVariantMap{{QStringLiteral("photos"), n == 1 ? photos : QVariantList()},
                           {QStringLiteral("page"), n},
                           {QStringLiteral("total_results"), photos.size()}};
    };
    open();
    enterTab();
    auto* first = qobject_cast<StockPhotoCard*>(panel()->grid()->cell(0));
    ASSERT_NE(first, nullptr);
    // The grab waits until the first card has its picture, then gives a short pause for painting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->image()->image().isNull(); }, test::kWaitMs));
    QTest::qWait(100);
    const QImage shot = window->grab().toImage();
    const QPoint middle = first->image()->mapTo(window, first->image()->rect().center());
    // The served pictures are solid colours, so the card's middle pixel must match the first
    // colour however the picture is scaled.
    EXPECT_EQ(QColor(shot.pixel(middle)).rgb(), colours[0].rgb()) << "the served picture is drawn";
    EXPECT_TRUE(
        saveScreenshot(shot, QStringLiteral(VELANTIS_SCREENSHOT_DIR), QStringLiteral("photo_library")));
}

} // namespace
} // namespace velantis::test

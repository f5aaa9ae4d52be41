// The AI image gallery tab on a temporary documents folder: tile labels from the file's own name,
// the empty and missing folder, the grid as drawn, the viewer's save (the ".jpg" rule, the gallery
// file itself), delete at once, clear-all only after "Xóa", and when the folder is listed again.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>

#include "core/library/image_gallery_service.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/ai_images/ai_images_panel.h"
#include "features/dashboard/tools/ai_images/gallery_grid.h"
#include "features/dashboard/tools/ai_images/gallery_image_viewer.h"
#include "features/dashboard/tools/ai_images/gallery_tile_label.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/round_icon_button.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

// The expected labels show that only the last path component counts. Folder names holding
// "extract", "composite" or "tryon" leave a plain banner at "AI Image", and the Windows path with
// backslashes is split the same way. "extracted" still reads as "Extract", and a name holding both
// "extract" and "composite" is labelled "Extract". Names with no known word, like "banner" or
// "multi_angle_grid", fall back to "AI Image".
TEST(GalleryTileLabelTest, TheFilesOwnNameDecidesFirstMatchWins)
{
    // Each case pairs a full path with the label the tile must show for it.
    const struct {
        QString path;
        QString label;
    } cases[] = {
        {"/g/1736000000000_extract.jpg", "Extract"},
        {"/g/1736000000000_extracted.jpg", "Extract"},
        {"/g/1736000000000_wf-tryon.jpg", "Try-on"},
        {"/g/1736000000000_composite.png", "Composite"},
        {"/g/1736000000000_selfie.jpg", "Selfie swap"},
        {"/g/1736000000000_extract_composite.jpg", "Extract"},
        {"/g/1736000000000_banner.jpg", "AI Image"},
        {"/g/1736000000000_multi_angle_grid.jpg", "AI Image"},
        {"/home/extract/composite_dir/1736000000000_banner.jpg", "AI Image"},
        {"C:\\Users\\tryon\\1736000000000_original.jpg", "AI Image"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GalleryTileLabel::forPath(c.path), c.label) << c.path.toStdString();
}

// Files are written straight into the directory the gallery service reports. The panel sees them
// only when it lists that folder: on opening the tab, or after a save through the service, as the
// last test shows.
class AiImagesTab : public DashboardFixture {
protected:
    QString gallery() { return ImageGalleryService::instance().directory(); }
    // Every file gets the bytes of a 90 by 120 PNG whatever its name says. So the ".txt" file in
    // the grid test is a real image, and its absence from the grid comes from its name alone. 90
    // by 120 is the 3:4 shape the viewer test measures.
    QString addImage(const QString& name, const QColor& color)
    {
        const QString path = gallery() + u'/' + name;
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this helper returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(solidPng(QSize(90, 120), color));
        return path;
    }
    // Opens the dashboard only on the first call, so a test may call this again after leaving the
    // tab and get the panel the dashboard now shows, without a second window. It returns once the
    // listing has ended.
    AiImagesPanel* openTab()
    {
        if (!window)
            open();
        state().showTab(ToolTab::aiImages);
        auto* panel = qobject_cast<AiImagesPanel*>(state().content());
        EXPECT_NE(panel, nullptr);
        waitListed(panel);
        return panel;
    }
    // Waits, bounded by kWaitMs, for both the listing flag to drop and the page stack to leave the
    // Loading page. A timeout fails the test but still returns, so the caller goes on with
    // whatever the panel shows.
    static void waitListed(AiImagesPanel* panel)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !panel->isListing() && panel->pages()->currentIndex() != AiImagesPanel::Loading; },
            test::kWaitMs));
    }
    // Samples the viewport's painted pixels at the tile's centre, so the result reflects what was
    // drawn rather than the grid's list. Tiles fill in their images later, which is why callers
    // poll through drawn.
    static QColor centreOf(GalleryGrid* grid, int index)
    {
        return grid->viewport()->grab().toImage().pixelColor(grid->tileRect(index).center());
    }
    // An exact colour match works because every test image is one solid colour, and the tile's
    // darkened label band sits at the bottom, away from the centre.
    static bool drawn(GalleryGrid* grid, int index, const QColor& color)
    {
        return QTest::qWaitFor([&] { return centreOf(grid, index) == color; }, test::kWaitMs);
    }

    // The tests read root.path() for save targets and queue answers on dialogs; each save click
    // consumes one answer, in order.
    TempRoot root;
    FakeFileDialogs dialogs;
};

// The first check runs on the gallery as the fixture leaves it, with no files written. The second
// removes the folder itself and must land on the same Empty page with the same title.
TEST_F(AiImagesTab, AnEmptyOrMissingFolderSaysThereIsNothingYet)
{
    AiImagesPanel* panel = openTab();
    EXPECT_EQ(panel->pages()->currentIndex(), AiImagesPanel::Empty);
    auto* empty = panel->findChild<QLabel*>(QStringLiteral("aiImagesEmptyTitle"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Chưa có ảnh AI nào"));
    EXPECT_TRUE(empty->isVisible());

    // After the folder is gone, leaving for another tab and coming back makes the panel list
    // again. openTab reassigns panel because the one shown after the switch is fetched from the
    // dashboard anew.
    ASSERT_TRUE(QDir(gallery()).removeRecursively());
    state().showTab(ToolTab::createVideo);
    panel = openTab();
    EXPECT_EQ(panel->pages()->currentIndex(), AiImagesPanel::Empty);
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("aiImagesEmptyTitle"))->isVisible());
}

// Four images and a text file go in. The text file must be left out, and the order must run from
// the last-added, highest-prefixed file to the first.
TEST_F(AiImagesTab, ThreeColumnsOfPortraitTilesNewestFirstShowTheirImages)
{
    const QString older = addImage(QStringLiteral("1736000000000_banner.jpg"), Qt::red);
    addImage(QStringLiteral("1736000000001_extracted.jpg"), Qt::blue);
    addImage(QStringLiteral("1736000000002_composite.png"), Qt::green);
    const QString newest = addImage(QStringLiteral("1736000000003_wf-tryon.jpg"), Qt::yellow);
    addImage(QStringLiteral("1736000000004_notes.txt"), Qt::black);
    AiImagesPanel* panel = openTab();
    GalleryGrid* grid = panel->grid();
    ASSERT_EQ(panel->pages()->currentIndex(), AiImagesPanel::Grid);
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->paths().size(), 4);
    EXPECT_EQ(grid->paths().front(), newest);
    EXPECT_EQ(grid->paths().back(), older);

    const QRect first = grid->tileRect(0);
    // Tiles are portrait 3:4, computed with integer division, so a 301-pixel-wide tile would be
    // 401 pixels tall.
    EXPECT_EQ(first.height(), first.width() * 4 / 3);
    EXPECT_EQ(grid->tileRect(1).top(), first.top());
    // Three columns share the width less two 12-pixel gaps, and the pixels that do not divide by
    // three stay to the right of the last tile. In a 1000-pixel viewport, 976 divides into tiles
    // of 325 with 1 left over, so the third tile ends at x 998.
    EXPECT_EQ(grid->tileRect(2).right(),
              grid->viewport()->width() - 1 - (grid->viewport()->width() - 2 * 12) % 3);
    EXPECT_GT(grid->tileRect(3).top(), first.bottom()) << "the fourth tile starts a second row";
    EXPECT_GT(first.width(), 200) << "the grid takes the content's width";

    // The first row holds the three newest files, yellow, green and blue, in that order.
    EXPECT_TRUE(drawn(grid, 0, Qt::yellow));
    EXPECT_TRUE(drawn(grid, 1, Qt::green));
    EXPECT_TRUE(drawn(grid, 2, Qt::blue));
    // The label's band darkens the bottom of the tile.
    const QImage shot = grid->viewport()->grab().toImage();
    // The probe sits 6 pixels in from the tile's right edge and 2 above its bottom, inside a
    // yellow tile whose brightness is 255. A value under 150 there shows the dark band is painted
    // over the image.
    EXPECT_LT(shot.pixelColor(first.left() + first.width() - 6, first.bottom() - 2).value(), 150);

    // The second row comes into view as the grid scrolls to its end.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    // A maximum above zero proves the two rows are taller than the viewport, so the scroll really
    // moved. drawn then samples the scrolled viewport at tileRect(3), which therefore has to
    // follow the scroll offset.
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(drawn(grid, 3, Qt::red));
}

// A click on the first tile opens the newest file, here the one to be deleted. The delete button
// removes the file and the viewer without asking, and the grid is listed again down to the one
// file left.
TEST_F(AiImagesTab, DeleteInTheViewerIsAtOnceAndTheTileGoes)
{
    addImage(QStringLiteral("1736000000000_banner.jpg"), Qt::red);
    const QString doomed = addImage(QStringLiteral("1736000000001_extract.jpg"), Qt::blue);
    AiImagesPanel* panel = openTab();
    GalleryGrid* grid = panel->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(0).center());
    // A QPointer, because the viewer is destroyed by its own delete button, and a plain pointer
    // would dangle when the wait below reads it.
    const QPointer<GalleryImageViewer> viewer = panel->viewer();
    ASSERT_NE(viewer.data(), nullptr);
    EXPECT_EQ(viewer->path(), doomed);
    // The viewer loads its image after opening, so its size is checked only once the image is
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->image().isNull(); }, test::kWaitMs));
    EXPECT_TRUE(viewer->isVisible());
    // The 90 by 120 source is 3:4, so the body is three quarters as wide as it is tall.
    EXPECT_EQ(viewer->body()->width(), viewer->body()->height() * 3 / 4) << "the image's own proportions";

    QTest::mouseClick(viewer->deleteButton(), Qt::LeftButton);
    // Waiting on both conditions keeps the grid check from running before the relisting that
    // follows the delete has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.isNull() && !panel->isListing(); }, test::kWaitMs));
    EXPECT_FALSE(QFile::exists(doomed));
    EXPECT_EQ(grid->paths().size(), 1);
    EXPECT_EQ(window->findChild<ConfirmDialog*>(), nullptr) << "nothing is asked";
}

// The copies are compared byte for byte with the source, so saving neither re-encodes nor
// converts: a PNG saved as "anh.jpg" keeps its PNG bytes.
TEST_F(AiImagesTab, SaveCopiesTheBytesUnderTheJpgRule)
{
    const QString source = addImage(QStringLiteral("1736000000000_banner.jpg"), Qt::red);
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = sourceFile.readAll();
    AiImagesPanel* panel = openTab();
    GalleryImageViewer* viewer = panel->showImageDialog(source);
    const QString out = root.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));

    // Only the name ending in lowercase ".png" is kept as chosen here. No extension, ".PNG" and
    // ".JPG" all get ".jpg" appended, so the extension match is case-sensitive.
    const struct {
        QString chosen;
        QString written;
    } cases[] = {
        {out + "/anh", out + "/anh.jpg"},
        {out + "/anh.PNG", out + "/anh.PNG.jpg"},
        {out + "/anh.JPG", out + "/anh.JPG.jpg"},
        {out + "/anh.png", out + "/anh.png"},
    };
    for (const auto& c : cases) {
        // One queued answer per click, which the fake dialog hands back as the chosen save path.
        dialogs.queueSaveFile(c.chosen);
        QTest::mouseClick(viewer->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(c.written); }, test::kWaitMs))
            << c.chosen.toStdString();
        QFile copy(c.written);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes) << c.chosen.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
        EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Đã lưu ảnh!"));
        EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Green);
        // Dismissing and settling clears the bar, so the next round's wait sees that round's own
        // bar and not this one.
        SnackBar::current(window)->dismiss();
        settle();
    }
    // The last recorded call carries the dialog's settings: the title, a proposed name starting
    // "velantis_" and ending ".jpg", and a filter offering jpg and png.
    const FakeFileDialogs::Call& call = dialogs.calls().back();
    EXPECT_EQ(call.title, QStringLiteral("Lưu ảnh về máy"));
    EXPECT_TRUE(call.proposedName.startsWith(QStringLiteral("velantis_")));
    EXPECT_TRUE(call.proposedName.endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(call.filter.extensions, (QStringList{QStringLiteral("jpg"), QStringLiteral("png")}));
    EXPECT_TRUE(viewer->isVisible()) << "the viewer stays open";

    // The gallery file itself, written over by its own copy, keeps its bytes.
    dialogs.queueSaveFile(source);
    QTest::mouseClick(viewer->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
    EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Đã lưu ảnh!"));
    QFile again(source);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}

// The helper clicks the clear-all button and finds the confirmation by its object name. The three
// rounds answer it with "Hủy", with a click outside the card, and with "Xóa"; only the last one
// deletes anything.
TEST_F(AiImagesTab, ClearAllEmptiesTheFolderOnlyAfterXoa)
{
    addImage(QStringLiteral("1736000000000_banner.jpg"), Qt::red);
    addImage(QStringLiteral("1736000000001_extract.jpg"), Qt::blue);
    AiImagesPanel* panel = openTab();
    const auto dialog = [&] {
        QTest::mouseClick(panel->clearAllButton(), Qt::LeftButton);
        auto* found = window->findChild<ConfirmDialog*>(QStringLiteral("aiImagesClearDialog"));
        EXPECT_NE(found, nullptr);
        return found;
    };
    ConfirmDialog* ask = dialog();
    EXPECT_EQ(ask->titleLabel()->text(), QStringLiteral("Xóa tất cả?"));
    EXPECT_EQ(ask->messageLabel()->text(), QStringLiteral("Bạn có chắc muốn xóa tất cả ảnh AI đã lưu?"));
    EXPECT_EQ(ask->cancelButton()->text(), QStringLiteral("Hủy"));
    EXPECT_EQ(ask->confirmButton()->text(), QStringLiteral("Xóa"));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(QDir(gallery()).entryList(QDir::Files).size(), 2);

    ask = dialog();
    QTest::mouseClick(ask, Qt::LeftButton, {}, QPoint(3, 3)); // outside the card: no answer
    settle();
    EXPECT_EQ(QDir(gallery()).entryList(QDir::Files).size(), 2);
    // The grid still lists both paths, so dismissing the dialog left the panel's list untouched as
    // well.
    EXPECT_EQ(panel->grid()->paths().size(), 2);

    ask = dialog();
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->pages()->currentIndex() == AiImagesPanel::Empty; },
                                test::kWaitMs));
    // Clearing removes the files but keeps the gallery folder itself.
    EXPECT_TRUE(QFileInfo(gallery()).isDir());
    EXPECT_TRUE(QDir(gallery()).entryList(QDir::Files).isEmpty());
}

// The stray file is written after the tab has already listed. Only a save through the gallery
// service makes the panel list again, and that listing picks up the stray file too.
TEST_F(AiImagesTab, ANewImageFromAToolAppearsButARebuildDoesNotListAgain)
{
    addImage(QStringLiteral("1736000000000_banner.jpg"), Qt::red);
    AiImagesPanel* panel = openTab();
    ASSERT_EQ(panel->grid()->paths().size(), 1);

    // A file that no tool announced waits for the next listing; rebuilds of the dashboard do not list.
    addImage(QStringLiteral("1736000000005_stray.jpg"), Qt::blue);
    // Changing a field of the create-video tool makes the dashboard rebuild, and showing the same
    // tab again lists nothing either, so the grid stays at one file.
    state().createVideo->update([&] { state().createVideo->clothingFileName = QStringLiteral("ao.jpg"); });
    state().showTab(ToolTab::aiImages);
    settle();
    EXPECT_EQ(panel->grid()->paths().size(), 1);

    // runTask drives the service's save to completion and returns the path it wrote.
    const QString saved = runTask(ImageGalleryService::instance().saveImage(solidPng({30, 40}, Qt::green),
                                                                            QStringLiteral("extracted")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->grid()->paths().contains(saved); }, test::kWaitMs));
    // Three entries: the first image, the stray one picked up by this listing, and the saved one.
    EXPECT_EQ(panel->grid()->paths().size(), 3);
}

} // namespace
} // namespace velantis::test

// The dance tool with a result and the AI image gallery, drawn offscreen into PNG files a person can
// look at: <build>/screenshots/dance_result.png and ai_images_gallery.png.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>

#include "core/library/image_gallery_service.h"
#include "features/dashboard/dance/fake_dance_services.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/ai_images/ai_images_panel.h"
#include "features/dashboard/tools/ai_images/gallery_grid.h"
#include "features/dashboard/tools/dance/dance_panel.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "platform/media_backend.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/sandbox_clip.h"
#include "support/screenshot.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"

namespace velantis::test {
namespace {

// Adds to the dashboard fixture a temporary root, a sandbox clip, fake file dialogs and a fake of
// the dance services, which the first test hands to the dashboard's fake.
class DanceGalleryScreenshots : public DashboardFixture {
protected:
    TempRoot root;
    SandboxClip clip;
    FakeFileDialogs dialogs;
    FakeDanceServices danceFake;
};

TEST_F(DanceGalleryScreenshots, DanceToolWithAResult)
{
    MediaBackend::initialize();
    QFile clipFile(clip.path());
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    // The fake answers generation with the real clip's bytes, so the result player gets something
    // it can decode and draw.
    danceFake.video = clipFile.readAll();
    // Set before open() so the dashboard built there uses these services.
    fake.dance = danceFake.services();
    open();
    state().showTab(ToolTab::dance);
    auto* panel = qobject_cast<DancePanel*>(state().content());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->runButton()->isEnabled()) << "nothing chosen yet";

    // The person photo comes from the dashboard fake's queue of picks, and the motion clip from
    // the fake dialogs.
    fake.picks.push_back(FileDialogs::PickedFile{QStringLiteral("nguoi.png"), QString(),
                                                 solidPng(QSize(120, 240), QColor(0x8E, 0x6C, 0xB8))});
    dialogs.queueOpenFile(clip.path());
    runTask(state().dance->pickDancePerson());
    runTask(state().dance->pickDanceMotionVideo());
    // Pinned at two seconds so the price is fixed: 2 × 20 per second at 1080p is the 40 in the
    // status checked below.
    state().dance->update([&] { state().dance->motionDurationSeconds = 2; });
    ASSERT_TRUE(panel->runButton()->isEnabled());
    runTask(state().dance->generateDance());
    ASSERT_TRUE(state().dance->danceResultPlayer);
    // Both players deliver frames asynchronously, and the screenshot needs a frame in each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().dance->danceResultPlayer->frameImage().isNull(); },
                                test::kMediaWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().dance->motionPlayer->frameImage().isNull(); },
                                test::kMediaWaitMs));
    settle();

    EXPECT_TRUE(panel->resultView()->isVisible());
    EXPECT_TRUE(panel->resultView()->controlsVisible());
    EXPECT_TRUE(panel->downloadButton()->isVisible());
    // The download button sits on top of the result view, inside its rectangle.
    EXPECT_TRUE(panel->resultView()->geometry().contains(panel->downloadButton()->geometry()));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Tạo video thành công! (-40 xu)"));
    // The result is drawn: the picture's centre is not the black ground.
    const QImage shot = panel->resultView()->grab().toImage();
    // HSV value runs from 0 to 255. A black ground reads near 0, so a value above 20 means the
    // frame was painted.
    EXPECT_GT(shot.pixelColor(panel->resultView()->videoArea().center()).value(), 20);
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("dance_result")));
}

TEST_F(DanceGalleryScreenshots, AiImagesGallery)
{
    const QList<QPair<QString, QColor>> images{
        {QStringLiteral("banner"), QColor(0xD4, 0xA8, 0x53)},
        {QStringLiteral("extracted"), QColor(0x4C, 0xAF, 0x50)},
        {QStringLiteral("composite"), QColor(0x42, 0x7B, 0xC7)},
        {QStringLiteral("wf-tryon"), QColor(0xC7, 0x42, 0x7B)},
        {QStringLiteral("selfie"), QColor(0x7B, 0x42, 0xC7)},
        {QStringLiteral("original"), QColor(0x55, 0x55, 0x55)},
    };
    // Saved through the gallery service before open(), so the panel has all six images to show.
    for (const auto& [kind, color] : images)
        runTask(ImageGalleryService::instance().saveImage(solidPng(QSize(300, 400), color), kind));
    open();
    state().showTab(ToolTab::aiImages);
    auto* panel = qobject_cast<AiImagesPanel*>(state().content());
    ASSERT_NE(panel, nullptr);
    // Waits until the panel's page stack has switched to the grid page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->pages()->currentIndex() == AiImagesPanel::Grid; },
                                test::kWaitMs));
    GalleryGrid* grid = panel->grid();
    // Saved in one millisecond, the kinds follow in descending order: "original" is third.
    const auto centre = [&] {
        // Tile 2 is the third tile. Its colour is sampled from a fresh grab of the viewport on
        // each poll.
        return grid->viewport()->grab().toImage().pixelColor(grid->tileRect(2).center());
    };
    // In descending order of kind the tiles run wf-tryon, selfie, original, extracted, composite,
    // banner, so tile 2 must show the grey of "original". On failure the colour and the paths are
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre() == images[5].second; }, test::kWaitMs))
        << centre().name().toStdString() << " " << grid->paths().join(',').toStdString();
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("ai_images_gallery")));

    // Opens the viewer on the first path and waits for its image before taking the third
    // screenshot.
    panel->showImageDialog(grid->paths().front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->viewer()->image().isNull(); }, test::kWaitMs));
    settle();
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("ai_images_viewer")));
}

} // namespace
} // namespace velantis::test

// The dashboard drawn offscreen into PNG files a person can look at: <build>/screenshots/dashboard_*.png.
#include <QDir>

#include "core/account/notification_service.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/generation_overlay.h"
#include "features/dashboard/notification_panel.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/top_bar.h"
#include "support/screen_settled.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// Saves the dashboard window to PNG files, one per state, after waiting until no picture is
// loading and no animation is running.
class DashboardScreenshots : public DashboardFixture {
protected:
    // Fails the test if the folder cannot be made or the window does not settle within kWaitMs, so
    // no half-drawn frame is ever written.
    void save(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
        settle();
        // The selection's fade runs to its end and the pictures are read.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Events are processed again on each poll, so decoding and animation steps queued
                // by the previous poll run before the check.
                settle();
                return picturesSettled(*window) && animationsSettled(*window);
            },
            test::kWaitMs));
        const QString path =
            QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        // The path goes into the failure message, so a failed write shows where it was aimed.
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

TEST_F(DashboardScreenshots, BadgePanelAndOverlay)
{
    open();
    state().topBar()->bell()->setCount(3);
    save(QStringLiteral("dashboard_badge"));

    state().showNotificationPanel();
    // Stops the test before a panel picture is saved without the panel.
    ASSERT_NE(state().notificationOverlay.data(), nullptr);
    save(QStringLiteral("dashboard_panel"));
    // The panel is dismissed so it does not cover the overlay in the next picture.
    state().dismissNotifPanel();

    // A running generation with a two-line status and 125 elapsed seconds gives the overlay text
    // to draw.
    state().createVideo->update([&] {
        state().createVideo->isGenerating = true;
        state().createVideo->generationStatus =
            QStringLiteral("Đang tạo video...\nBước 4/5: Tạo video từ ảnh");
        state().createVideo->elapsedSeconds = 125;
    });
    save(QStringLiteral("dashboard_overlay"));
}

} // namespace
} // namespace velantis::test

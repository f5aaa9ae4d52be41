// The create-video tool inside the dashboard: its form is tab 0, and a run drives the full-window
// overlay through the tool's progress fields until it ends.
#include <QDir>
#include <QLabel>

#include "core/account/credit_service.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/generation_overlay.h"
#include "features/dashboard/tools/create_video/create_video_panel.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "support/screenshot.h"
#include "support/test_images.h"
#include "ui/app_button.h"

namespace velantis::test {
namespace {

using CreateVideoInDashboard = DashboardFixture;

// Holding the face-swap call freezes the run at step 3, so the overlay can be read mid-run. At
// that point the elapsed label shows the 5 seconds counted during the wait before the face swap.
// The overlay covers the whole dashboard, and the generate button stays disabled until the release
// lets the run store one video and take one charge.
TEST_F(CreateVideoInDashboard, ARunShowsItsStepsOnTheOverlayUntilItEnds)
{
    // Resetting the credit service and setting the 1080p price gives the run a known cost. The
    // reset at the end puts the service back for later tests.
    CreditService::instance().resetForTest();
    CreditService::instance().videoCost1080p = 150;
    open();
    auto* panel = find<CreateVideoPanel>(QStringLiteral("createVideoPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    CreateVideoTool& tool = *state().createVideo;
    // The clothing photo is set through the tool, so the run has the garment it needs before the
    // button is pressed.
    tool.update([&] { tool.clothingImage = solidPng({200, 300}, QColor(0xA0, 0x50, 0x70)); });

    fake.createVideo.hold(QStringLiteral("applyCustomerFace"));
    QTest::mouseClick(panel->generateButton(), Qt::LeftButton, {}, panel->generateButton()->rect().center());
    settle();
    GenerationOverlay* overlay = state().overlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), dashboard->rect());
    EXPECT_EQ(overlay->titleLabel()->text(), QStringLiteral("Bước 3/5: Đang ghép mặt người mẫu..."));
    EXPECT_EQ(overlay->elapsedLabel()->text(), QStringLiteral("5 giây"));
    EXPECT_FALSE(panel->generateButton()->isEnabled());
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("create_video_overlay")));

    fake.createVideo.release(QStringLiteral("applyCustomerFace"));
    settle();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(panel->generateButton()->isEnabled());
    EXPECT_EQ(fake.createVideo.savedVideos.size(), 1);
    EXPECT_EQ(fake.createVideo.charges.size(), 1);
    CreditService::instance().resetForTest();
}

} // namespace
} // namespace velantis::test

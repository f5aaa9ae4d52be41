/*
 * Holds the dashboard's fixed table of tools (tab, title, glyph and a factory) and the lookup from
 * a tab number to its row. Each factory builds a fresh, parentless content widget. Panels for
 * tools whose state lives in DashboardScreenState are bound to that state's tool object, so their
 * fields survive while the widget itself is rebuilt on each entry. The settings, photo-workspace,
 * workflow and credit-store screens get no tool object and keep nothing here between entries.
 */
#include "features/dashboard/dashboard_tools.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/credits/credit_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/ai_images/ai_images_panel.h"
#include "features/dashboard/tools/banner/banner_panel.h"
#include "features/dashboard/tools/create_video/create_video_panel.h"
#include "features/dashboard/tools/dance/dance_panel.h"
#include "features/dashboard/tools/extract_clothing/extract_clothing_panel.h"
#include "features/dashboard/tools/food/food_panel.h"
#include "features/dashboard/tools/multi_angle/multi_angle_panel.h"
#include "features/dashboard/tools/photo_library/photo_library_panel.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen.h"
#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/settings/settings_screen.h"
#include "ui/glyphs.h"
#include "ui/scroll_bar_style.h"

namespace velantis {
namespace {

// The create-video form scrolls, with 28 pixels around it.
QWidget* createVideo(DashboardScreenState& state)
{
    // setWidget below hands the host to the scroll area, so deleting the returned widget deletes
    // the whole form with it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("createVideoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The form takes the viewport's size, and scrolling starts only when the form needs more room
    // than the viewport has.
    scroll->setWidgetResizable(true);
    ScrollBarStyle::apply(scroll);
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(new CreateVideoPanel(*state.createVideo, host));
    scroll->setWidget(host);
    // Turning off background fill on both the viewport and the host lets the dashboard's own
    // background show through behind the form.
    scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    return scroll;
}

QWidget* multiAngle(DashboardScreenState& state)
{
    return new MultiAnglePanel(*state.multiAngle);
}

QWidget* banner(DashboardScreenState& state)
{
    return new BannerPanel(*state.banner);
}

QWidget* food(DashboardScreenState& state)
{
    return new FoodPanel(*state.food);
}

QWidget* extractClothing(DashboardScreenState& state)
{
    return new ExtractClothingPanel(*state.extractClothing);
}

// The settings screen is made anew on each entry and loads everything again.
QWidget* settings(DashboardScreenState&)
{
    return new SettingsScreen;
}

QWidget* videoHistory(DashboardScreenState& state)
{
    // The callback holds a QPointer to the state, so a tap that arrives after the state is gone
    // does nothing. It calls showTab rather than selectTab, so jumping to create-video skips the
    // settings reload.
    return new VideoHistoryPanel([self = QPointer<DashboardScreenState>(&state)] {
        if (self)
            self->showTab(ToolTab::createVideo);
    });
}

QWidget* photoLibrary(DashboardScreenState& state)
{
    return new PhotoLibraryPanel(*state.photoLibrary);
}

QWidget* aiImages(DashboardScreenState& state)
{
    // Unlike the other tools, this panel is given the screen itself rather than a tool object held
    // by the state.
    return new AiImagesPanel(state.screen());
}

QWidget* dance(DashboardScreenState& state)
{
    return new DancePanel(*state.dance);
}

// The photo workspace is made anew on each entry: it keeps nothing across tabs.
QWidget* ptsAi(DashboardScreenState& state)
{
    return new PtsAiScreen(state.services().oneClick);
}

// The workflow builder is made anew on each entry; its graph is process-wide and stays.
QWidget* workflow(DashboardScreenState&)
{
    return new WorkflowBuilderScreen;
}

// The credit store, embedded (no back button); it reads everything from the credit service.
QWidget* creditStore(DashboardScreenState&)
{
    return new CreditScreen(CreditScreen::Mode::Embedded);
}

} // namespace

const QList<DashboardToolEntry>& DashboardTools::all()
{
    // The table is built once, on the first call, as a function-local static. The order of rows
    // here is the order that all() returns.
    static const QList<DashboardToolEntry> entries{
        {ToolTab::createVideo, QStringLiteral("Tạo Video"), Glyph::kDashboard, createVideo},
        {ToolTab::videoHistory, QStringLiteral("Video Đã Tạo"), Glyph::kVideoLibrary, videoHistory},
        {ToolTab::photoLibrary, QStringLiteral("Thư Viện Ảnh"), Glyph::kPhotoLibrary, photoLibrary},
        {ToolTab::settings, QStringLiteral("Cài Đặt"), Glyph::kSettings, settings},
        {ToolTab::credits, QStringLiteral("Nạp Xu"), Glyph::kMonetizationOn, creditStore},
        {ToolTab::aiImages, QStringLiteral("Ảnh Xử Lý"), Glyph::kAutoAwesome, aiImages},
        {ToolTab::multiAngle, QStringLiteral("Ảnh Nhiều Góc Độ"), Glyph::kViewInAr, multiAngle},
        {ToolTab::banner, QStringLiteral("AI Banner"), Glyph::kImageSearch, banner},
        {ToolTab::food, QStringLiteral("AI Food"), Glyph::kRestaurant, food},
        {ToolTab::dance, QStringLiteral("AI Dance Video"), Glyph::kMusicVideo, dance},
        {ToolTab::extractClothing, QStringLiteral("Tách Trang Phục"), Glyph::kContentCut, extractClothing},
        {ToolTab::ptsAi, QStringLiteral("ZED AD"), Glyph::kAutoFixHigh, ptsAi},
        {ToolTab::workflow, QStringLiteral("Workflow Builder"), Glyph::kAccountTree, workflow},
    };
    return entries;
}

// Does a linear scan of the table; a tab with no row falls back to the credits row. For example,
// forTab(99) finds no match and returns forTab(ToolTab::credits). The recursion ends only because
// a credits row is in the table.
const DashboardToolEntry& DashboardTools::forTab(int tab)
{
    for (const DashboardToolEntry& entry : all())
        if (entry.tab == tab)
            return entry;
    return forTab(ToolTab::credits);
}

} // namespace velantis

#include "features/dashboard/dashboard_tools.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "features/credits/credit_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/create_video/create_video_panel.h"
#include "features/dashboard/tools/tool_placeholder.h"

namespace velantis {
namespace {

constexpr char16_t kCreditsIcon = 0xe263; // monetization_on

// The create-video form scrolls, with 28 pixels around it.
QWidget* createVideo(DashboardScreenState& state)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("createVideoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(new CreateVideoPanel(*state.createVideo, host));
    scroll->setWidget(host);
    scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    return scroll;
}

// The credit store, embedded (no back button); it reads everything from the credit service.
QWidget* creditStore(DashboardScreenState&)
{
    return new CreditScreen(CreditScreen::Mode::Embedded);
}

template <int Tab> QWidget* placeholder(DashboardScreenState&)
{
    const DashboardToolEntry& entry = DashboardTools::forTab(Tab);
    return new ToolPlaceholder(entry.icon, entry.title);
}

} // namespace

const QList<DashboardToolEntry>& DashboardTools::all()
{
    static const QList<DashboardToolEntry> entries{
        {ToolTab::createVideo, QStringLiteral("Tạo Video"), 0xe871, createVideo},
        {ToolTab::videoHistory, QStringLiteral("Video Đã Tạo"), 0xe04a, placeholder<ToolTab::videoHistory>},
        {ToolTab::photoLibrary, QStringLiteral("Thư Viện Ảnh"), 0xe413, placeholder<ToolTab::photoLibrary>},
        {ToolTab::settings, QStringLiteral("Cài Đặt"), 0xe8b8, placeholder<ToolTab::settings>},
        {ToolTab::credits, QStringLiteral("Nạp Xu"), kCreditsIcon, creditStore},
        {ToolTab::aiImages, QStringLiteral("Ảnh Xử Lý"), 0xe65f, placeholder<ToolTab::aiImages>},
        {ToolTab::multiAngle, QStringLiteral("Ảnh Nhiều Góc Độ"), 0xe9fe, placeholder<ToolTab::multiAngle>},
        {ToolTab::banner, QStringLiteral("AI Banner"), 0xe43f, placeholder<ToolTab::banner>},
        {ToolTab::food, QStringLiteral("AI Food"), 0xe56c, placeholder<ToolTab::food>},
        {ToolTab::dance, QStringLiteral("AI Dance Video"), 0xe063, placeholder<ToolTab::dance>},
        {ToolTab::extractClothing, QStringLiteral("Tách Trang Phục"), 0xe14e,
         placeholder<ToolTab::extractClothing>},
        {ToolTab::ptsAi, QStringLiteral("ZED AD"), 0xe663, placeholder<ToolTab::ptsAi>},
        {ToolTab::workflow, QStringLiteral("Workflow Builder"), 0xe97a, placeholder<ToolTab::workflow>},
    };
    return entries;
}

const DashboardToolEntry& DashboardTools::forTab(int tab)
{
    for (const DashboardToolEntry& entry : all())
        if (entry.tab == tab)
            return entry;
    return forTab(ToolTab::credits);
}

} // namespace velantis

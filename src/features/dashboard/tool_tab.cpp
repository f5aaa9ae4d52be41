#include "features/dashboard/tool_tab.h"

namespace velantis {

const QList<ToolNavEntry>& ToolNavEntry::all()
{
    static const QList<ToolNavEntry> entries{
        {QStringLiteral("create_video"), ToolTab::createVideo, 0xe871, QStringLiteral("Tạo Video")},
        {QStringLiteral("video_library"), ToolTab::videoHistory, 0xe04a, QStringLiteral("Video Đã Tạo")},
        {QStringLiteral("photo_library"), ToolTab::photoLibrary, 0xe413, QStringLiteral("Thư Viện Ảnh")},
        {QStringLiteral("image_processing"), ToolTab::aiImages, 0xe65f, QStringLiteral("Ảnh Xử Lý")},
        {QStringLiteral("multi_angle"), ToolTab::multiAngle, 0xe9fe, QStringLiteral("Ảnh Nhiều Góc Độ")},
        {QStringLiteral("ai_banner"), ToolTab::banner, 0xe43f, QStringLiteral("AI Banner")},
        {QStringLiteral("ai_food"), ToolTab::food, 0xe56c, QStringLiteral("AI Food")},
        {QStringLiteral("ai_dance"), ToolTab::dance, 0xe063, QStringLiteral("AI Dance Video")},
        {QStringLiteral("extract_clothing"), ToolTab::extractClothing, 0xe14e,
         QStringLiteral("Tách Trang Phục")},
        {QStringLiteral("pts_ai"), ToolTab::ptsAi, 0xe663, QStringLiteral("ZED AD")},
        {QStringLiteral("workflow"), ToolTab::workflow, 0xe97a, QStringLiteral("Workflow Builder")},
    };
    return entries;
}

const ToolNavEntry* ToolNavEntry::find(const QString& id)
{
    for (const ToolNavEntry& entry : all())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const ToolNavEntry& ToolNavEntry::settings()
{
    static const ToolNavEntry entry{QString(), ToolTab::settings, 0xe8b8, QStringLiteral("Cài Đặt")};
    return entry;
}

} // namespace velantis

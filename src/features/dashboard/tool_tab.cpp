/*
 * Holds the built-in tool table in function-local statics. all() builds its eleven entries on the
 * first call and hands back that same list afterwards. find() scans the list by id. settings()
 * keeps its own entry outside the list.
 */
#include "features/dashboard/tool_tab.h"
#include "ui/glyphs.h"

namespace velantis {

const QList<ToolNavEntry>& ToolNavEntry::all()
{
    static const QList<ToolNavEntry> entries{
        {QStringLiteral("create_video"), ToolTab::createVideo, Glyph::kDashboard,
         QStringLiteral("Tạo Video")},
        {QStringLiteral("video_library"), ToolTab::videoHistory, Glyph::kVideoLibrary,
         QStringLiteral("Video Đã Tạo")},
        {QStringLiteral("photo_library"), ToolTab::photoLibrary, Glyph::kPhotoLibrary,
         QStringLiteral("Thư Viện Ảnh")},
        {QStringLiteral("image_processing"), ToolTab::aiImages, Glyph::kAutoAwesome,
         QStringLiteral("Ảnh Xử Lý")},
        {QStringLiteral("multi_angle"), ToolTab::multiAngle, Glyph::kViewInAr,
         QStringLiteral("Ảnh Nhiều Góc Độ")},
        {QStringLiteral("ai_banner"), ToolTab::banner, Glyph::kImageSearch, QStringLiteral("AI Banner")},
        {QStringLiteral("ai_food"), ToolTab::food, Glyph::kRestaurant, QStringLiteral("AI Food")},
        {QStringLiteral("ai_dance"), ToolTab::dance, Glyph::kMusicVideo, QStringLiteral("AI Dance Video")},
        {QStringLiteral("extract_clothing"), ToolTab::extractClothing, Glyph::kContentCut,
         QStringLiteral("Tách Trang Phục")},
        {QStringLiteral("pts_ai"), ToolTab::ptsAi, Glyph::kAutoFixHigh, QStringLiteral("ZED AD")},
        {QStringLiteral("workflow"), ToolTab::workflow, Glyph::kAccountTree,
         QStringLiteral("Workflow Builder")},
    };
    return entries;
}

const ToolNavEntry* ToolNavEntry::find(const QString& id)
{
    // A linear scan over eleven entries. The returned pointer points into the static list, so it
    // stays valid for the rest of the program.
    for (const ToolNavEntry& entry : all())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const ToolNavEntry& ToolNavEntry::settings()
{
    // Its id is empty and it is not in all(), so find() never returns it. Tab 3 is reached only
    // through this entry.
    static const ToolNavEntry entry{QString(), ToolTab::settings, Glyph::kSettings,
                                    QStringLiteral("Cài Đặt")};
    return entry;
}

} // namespace velantis

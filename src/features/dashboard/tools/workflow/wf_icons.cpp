#include "features/dashboard/tools/workflow/wf_icons.h"

#include <QHash>

#include "ui/icon_font.h"

namespace velantis {

namespace {

const QHash<QString, char16_t>& table()
{
    static const QHash<QString, char16_t> codes{
        {QStringLiteral("accessibility_new"), 0xe92c},
        {QStringLiteral("account_tree"), 0xe97a},
        {QStringLiteral("add"), 0xe145},
        {QStringLiteral("add_photo_alternate"), 0xe43e},
        {QStringLiteral("arrow_back"), 0xe5c4},
        {QStringLiteral("arrow_forward"), 0xe5c8},
        {QStringLiteral("auto_awesome"), 0xe65f},
        {QStringLiteral("auto_fix_high"), 0xe663},
        {QStringLiteral("broken_image"), 0xe3ad},
        {QStringLiteral("cable"), 0xefe6},
        {QStringLiteral("category"), 0xe574},
        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("checkroom"), 0xf19e},
        {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("content_cut"), 0xe14e},
        {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("delete_sweep"), 0xe16c},
        {QStringLiteral("error"), 0xe000},
        {QStringLiteral("expand_less"), 0xe5ce},
        {QStringLiteral("expand_more"), 0xe5cf},
        {QStringLiteral("face_retouching_natural"), 0xef4e},
        {QStringLiteral("folder_open"), 0xe2c8},
        {QStringLiteral("grid_view"), 0xe9b0},
        {QStringLiteral("high_quality"), 0xe024},
        {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("image_search"), 0xe43f},
        {QStringLiteral("input"), 0xe890},
        {QStringLiteral("insert_drive_file"), 0xe24d},
        {QStringLiteral("keyboard"), 0xe312},
        {QStringLiteral("landscape"), 0xe3f7},
        {QStringLiteral("menu_book"), 0xea19},
        {QStringLiteral("movie_creation"), 0xe404},
        {QStringLiteral("my_location"), 0xe55c},
        {QStringLiteral("output"), 0xebbe},
        {QStringLiteral("people"), 0xe7fb},
        {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("person_add"), 0xe7fe},
        {QStringLiteral("photo_library"), 0xe413},
        {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("play_circle"), 0xe1c4},
        {QStringLiteral("remove"), 0xe15b},
        {QStringLiteral("route"), 0xeacd},
        {QStringLiteral("save"), 0xe161},
        {QStringLiteral("settings"), 0xe8b8},
        {QStringLiteral("skip_next"), 0xe044},
        {QStringLiteral("sticky_note_2"), 0xf1fc},
        {QStringLiteral("text_fields"), 0xe262},
        {QStringLiteral("tips_and_updates"), 0xe79a},
        {QStringLiteral("tune"), 0xe429},
        {QStringLiteral("upload"), 0xf09b},
        {QStringLiteral("upload_file"), 0xe9fc},
        {QStringLiteral("video_library"), 0xe04a},
        {QStringLiteral("videocam"), 0xe04b},
        {QStringLiteral("wallpaper"), 0xe1bc},
    };
    return codes;
}

} // namespace

char16_t WfIcons::glyph(const QString& name)
{
    return table().value(name, 0);
}

QList<QString> WfIcons::names()
{
    return table().keys();
}

void WfIcons::paint(QPainter& painter, const QString& name, const QRectF& area, const QColor& color)
{
    if (const char16_t code = glyph(name))
        IconFont::paint(painter, code, area, color);
}

} // namespace velantis

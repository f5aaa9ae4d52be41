/*
 * Maps Material icon names to code points in the installed icon font through one hash table shared
 * by all three static functions. glyph() looks a name up and yields 0 when it is absent. names()
 * lists every key. paint() draws through IconFont only when glyph() found a non-zero code, so an
 * unknown name draws nothing rather than a wrong symbol.
 */
#include "features/dashboard/tools/workflow/wf_icons.h"

#include <QHash>

#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {

namespace {

// The table is built on the first call from any of the static functions and kept for the rest of
// the program. C++ runs the initialisation of a function-local static exactly once, even if two
// threads reach it together.
const QHash<QString, char16_t>& table()
{
    // Keys are matched exactly and case-sensitively, so "Add" would miss "add". Adding an icon
    // takes one entry here, and the Glyph constant it names must exist.
    static const QHash<QString, char16_t> codes{
        {QStringLiteral("accessibility_new"), Glyph::kAccessibilityNew},
        {QStringLiteral("account_tree"), Glyph::kAccountTree},
        {QStringLiteral("add"), Glyph::kAdd},
        {QStringLiteral("add_photo_alternate"), Glyph::kAddPhotoAlternate},
        {QStringLiteral("arrow_back"), Glyph::kArrowBack},
        {QStringLiteral("arrow_forward"), Glyph::kArrowForward},
        {QStringLiteral("auto_awesome"), Glyph::kAutoAwesome},
        {QStringLiteral("auto_fix_high"), Glyph::kAutoFixHigh},
        {QStringLiteral("broken_image"), Glyph::kBrokenImage},
        {QStringLiteral("cable"), Glyph::kCable},
        {QStringLiteral("category"), Glyph::kCategory},
        {QStringLiteral("check"), Glyph::kCheck},
        {QStringLiteral("check_circle"), Glyph::kCheckCircle},
        {QStringLiteral("checkroom"), Glyph::kCheckroom},
        {QStringLiteral("chevron_right"), Glyph::kChevronRight},
        {QStringLiteral("close"), Glyph::kClose},
        {QStringLiteral("content_cut"), Glyph::kContentCut},
        {QStringLiteral("delete"), Glyph::kDelete},
        {QStringLiteral("delete_sweep"), Glyph::kDeleteSweep},
        {QStringLiteral("error"), Glyph::kError},
        {QStringLiteral("expand_less"), Glyph::kExpandLess},
        {QStringLiteral("expand_more"), Glyph::kExpandMore},
        {QStringLiteral("face_retouching_natural"), Glyph::kFaceRetouchingNatural},
        {QStringLiteral("folder_open"), Glyph::kFolderOpen},
        {QStringLiteral("grid_view"), Glyph::kGridView},
        {QStringLiteral("high_quality"), Glyph::kHighQuality},
        {QStringLiteral("image"), Glyph::kImage},
        {QStringLiteral("image_search"), Glyph::kImageSearch},
        {QStringLiteral("input"), Glyph::kInput},
        {QStringLiteral("insert_drive_file"), Glyph::kInsertDriveFile},
        {QStringLiteral("keyboard"), Glyph::kKeyboard},
        {QStringLiteral("landscape"), Glyph::kLandscape},
        {QStringLiteral("menu_book"), Glyph::kMenuBook},
        {QStringLiteral("movie_creation"), Glyph::kMovieCreation},
        {QStringLiteral("my_location"), Glyph::kMyLocation},
        {QStringLiteral("output"), Glyph::kOutput},
        {QStringLiteral("people"), Glyph::kPeople},
        {QStringLiteral("person"), Glyph::kPerson},
        {QStringLiteral("person_add"), Glyph::kPersonAdd},
        {QStringLiteral("photo_library"), Glyph::kPhotoLibrary},
        {QStringLiteral("play_arrow"), Glyph::kPlayArrow},
        {QStringLiteral("play_circle"), Glyph::kPlayCircle},
        {QStringLiteral("remove"), Glyph::kRemove},
        {QStringLiteral("route"), Glyph::kRoute},
        {QStringLiteral("save"), Glyph::kSave},
        {QStringLiteral("settings"), Glyph::kSettings},
        {QStringLiteral("skip_next"), Glyph::kSkipNext},
        {QStringLiteral("sticky_note_2"), Glyph::kStickyNote2},
        {QStringLiteral("text_fields"), Glyph::kTextFields},
        {QStringLiteral("tips_and_updates"), Glyph::kTipsAndUpdates},
        {QStringLiteral("tune"), Glyph::kTune},
        {QStringLiteral("upload"), Glyph::kUpload},
        {QStringLiteral("upload_file"), Glyph::kUploadFile},
        {QStringLiteral("video_library"), Glyph::kVideoLibrary},
        {QStringLiteral("videocam"), Glyph::kVideocam},
        {QStringLiteral("wallpaper"), Glyph::kWallpaper},
    };
    // The table is returned by reference, so callers never copy it.
    return codes;
}

} // namespace

// Yields 0 for a name missing from the table; paint() relies on that 0 to skip drawing.
char16_t WfIcons::glyph(const QString& name)
{
    return table().value(name, 0);
}

// QHash gives its keys in an unspecified order, not the order of the table above. Sort the list if
// a stable order matters.
QList<QString> WfIcons::names()
{
    return table().keys();
}

// Area and colour pass to IconFont unchanged. The lookup happens on every call, so a name string
// can be built at the call site.
void WfIcons::paint(QPainter& painter, const QString& name, const QRectF& area, const QColor& color)
{
    if (const char16_t code = glyph(name))
        IconFont::paint(painter, code, area, color);
}

} // namespace velantis

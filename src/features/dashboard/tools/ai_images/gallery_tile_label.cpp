/*
 * Labels a tile by the first of four substrings found in the file name, tried in order, falling
 * back to "AI Image".
 */
#include "features/dashboard/tools/ai_images/gallery_tile_label.h"

#include <array>
#include <utility>

namespace velantis {

QString GalleryTileLabel::forPath(const QString& path)
{
    // lastIndexOf gives −1 when there is no separator, so slash + 1 is 0 and the whole path is the
    // name. "a\\b/tryon_1.png" gives "tryon_1.png".
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView name = QStringView(path).mid(slash + 1);
    static const std::array<std::pair<QLatin1String, QLatin1String>, 4> kinds{{
        {QLatin1String("extract"), QLatin1String("Extract")},
        {QLatin1String("tryon"), QLatin1String("Try-on")},
        {QLatin1String("composite"), QLatin1String("Composite")},
        {QLatin1String("selfie"), QLatin1String("Selfie swap")},
    }};
    // The match is case-sensitive, so "Extract_1.png" does not match "extract".
    for (const auto& [needle, label] : kinds)
        if (name.contains(needle))
            return label;
    return QStringLiteral("AI Image");
}

} // namespace velantis

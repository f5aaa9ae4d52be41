#include "core/theme/inter_font.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

#include <optional>

namespace velantis {
namespace {

bool loadFromSystemFiles()
{
    static const char* const kFolders[] = {"/usr/share/fonts/opentype/inter",
                                           "/usr/share/fonts/truetype/inter"};
    // Regular text, and the weights of the theme's labels and titles (500, 600, 700).
    static const char* const kFaces[] = {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Bold"};
    static const char* const kSuffixes[] = {".otf", ".ttf"};

    bool loaded = false;
    for (const char* folder : kFolders) {
        const QDir dir(QString::fromLatin1(folder));
        if (!dir.exists())
            continue;
        for (const char* face : kFaces) {
            for (const char* suffix : kSuffixes) {
                const QString path = dir.filePath(QString::fromLatin1(face) + QString::fromLatin1(suffix));
                if (!QFileInfo::exists(path))
                    continue;
                const int id = QFontDatabase::addApplicationFont(path);
                if (id >= 0 &&
                    QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(InterFont::kFamily)))
                    loaded = true;
                break;
            }
        }
        if (loaded)
            break;
    }
    return loaded;
}

} // namespace

bool InterFont::ensureLoaded()
{
    static std::optional<bool> available;
    if (!available)
        available = QFontDatabase::hasFamily(QLatin1String(kFamily)) || loadFromSystemFiles();
    return *available;
}

} // namespace velantis

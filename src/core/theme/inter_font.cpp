/*
 * Decides once per process whether the Inter family can be used, trying the cheapest proofs first.
 * A folder holding all four faces counts as available outright, with nothing loaded here.
 * Otherwise a family already known to the font database counts. Otherwise the face files are
 * registered as application fonts folder by folder, until one folder yields the Inter family. The
 * answer is cached, so later calls do no file checks.
 */
#include "core/theme/inter_font.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

#include <optional>

namespace velantis {
namespace {

// Debian's fonts-inter, under /usr/share/fonts, which the system's font configuration always lists.
const char* const kFolders[] = {"/usr/share/fonts/opentype/inter", "/usr/share/fonts/truetype/inter"};
// Regular text, and the weights of the theme's labels and titles (500, 600, 700).
const char* const kFaces[] = {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Bold"};
// Tried in this order, so an .otf face is preferred when both files exist.
const char* const kSuffixes[] = {".otf", ".ttf"};

// The file of one face in `dir`, or "" when there is none.
QString faceFile(const QDir& dir, const char* face)
{
    for (const char* suffix : kSuffixes) {
        const QString path = dir.filePath(QString::fromLatin1(face) + QString::fromLatin1(suffix));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool packageInstalled()
{
    for (const char* folder : kFolders) {
        const QDir dir(QString::fromLatin1(folder));
        bool complete = true;
        for (const char* face : kFaces)
            complete = complete && !faceFile(dir, face).isEmpty();
        if (complete)
            return true;
    }
    return false;
}

bool loadFromSystemFiles()
{
    bool loaded = false;
    for (const char* folder : kFolders) {
        const QDir dir(QString::fromLatin1(folder));
        if (!dir.exists())
            continue;
        for (const char* face : kFaces) {
            const QString path = faceFile(dir, face);
            if (path.isEmpty())
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            // A file that registers but names another family does not count as success.
            if (id >= 0 &&
                QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(InterFont::kFamily)))
                loaded = true;
        }
        if (loaded)
            break;
    }
    return loaded;
}

} // namespace

bool InterFont::ensureLoaded()
{
    // The first call fixes the answer for the process, even if fonts are installed later; the
    // database calls need a running QGuiApplication.
    static std::optional<bool> available;
    if (!available)
        available =
            packageInstalled() || QFontDatabase::hasFamily(QLatin1String(kFamily)) || loadFromSystemFiles();
    return *available;
}

} // namespace velantis

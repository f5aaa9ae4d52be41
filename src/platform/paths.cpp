/*
 * Answers folder queries from an override table first and from the standard locations otherwise.
 * Overrides live in a function-local static hash keyed by Kind. setOverride() stores a path made
 * absolute and cleaned, setRoot() creates and registers one folder per kind, and reset() empties
 * the table so the defaults return.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStandardPaths>

namespace velantis {
namespace {

QHash<Paths::Kind, QString>& overrides()
{
    static QHash<Paths::Kind, QString> map;
    return map;
}

QString standardDir(QStandardPaths::StandardLocation location)
{
    QString dir = QStandardPaths::writableLocation(location);
    // When Qt gives no writable location for the kind, the home folder stands in.
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir::cleanPath(dir);
}

} // namespace

QString Paths::dir(Kind kind)
{
    if (auto it = overrides().constFind(kind); it != overrides().cend())
        return *it;
    switch (kind) {
    case Kind::Documents:
        return standardDir(QStandardPaths::DocumentsLocation);
    case Kind::Temporary:
        return standardDir(QStandardPaths::TempLocation);
    case Kind::Downloads:
        return standardDir(QStandardPaths::DownloadLocation);
    case Kind::Assets:
        // Built from the executable's folder, not the working directory. cleanPath removes the
        // doubled separators or dot parts the join may produce.
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"));
    }
    // Reached only for a value outside the enum; the switch covers every named Kind.
    return {};
}

QString Paths::documentsDir()
{
    return dir(Kind::Documents);
}
QString Paths::temporaryDir()
{
    return dir(Kind::Temporary);
}
QString Paths::downloadsDir()
{
    return dir(Kind::Downloads);
}
QString Paths::assetsDir()
{
    return dir(Kind::Assets);
}

void Paths::setOverride(Kind kind, const QString& path)
{
    overrides().insert(kind, QDir::cleanPath(QDir(path).absolutePath()));
}

void Paths::setRoot(const QString& root)
{
    const QDir base(root);
    const std::pair<Kind, const char*> kinds[] = {{Kind::Documents, "documents"},
                                                  {Kind::Temporary, "tmp"},
                                                  {Kind::Downloads, "downloads"},
                                                  {Kind::Assets, "assets"}};
    for (const auto& [kind, name] : kinds) {
        // The name is joined to the root made absolute, e.g. root "t" and "tmp" give <working
        // dir>/t/tmp. setOverride then cleans it.
        const QString path = base.absoluteFilePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        setOverride(kind, path);
    }
}

void Paths::reset()
{
    overrides().clear();
}

} // namespace velantis

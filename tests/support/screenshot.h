#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace velantis::test {

// Writes `image` as <folder>/<name>.png for a person to look at; true when written.
inline bool saveScreenshot(const QImage& image, const QString& folder, const QString& name)
{
    return QDir().mkpath(folder) && image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace velantis::test

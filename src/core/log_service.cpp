/*
 * Writes timestamped lines to the debug output and, once init() has run, appends them to
 * velantis_log.txt in the documents folder.
 */
#include "core/log_service.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <QtDebug>

#include "platform/paths.h"

namespace velantis {
namespace {

// Empty until init(); while it is empty, log() only prints.
QString& logPath()
{
    static QString path;
    return path;
}

}  // namespace

QCoro::Task<void> LogService::init()
{
    const QString path = QDir(Paths::documentsDir()).filePath(QStringLiteral("velantis_log.txt"));
    // Each run starts a fresh file; a failed removal is ignored and lines then append to the old
    // one.
    QFile::remove(path);
    logPath() = path;
    log(QStringLiteral("LogService initialized: ") + path);
    co_return;
}

void LogService::log(const QString& message)
{
    const QString line = QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral("] ") + message;
    qDebug().noquote() << line;
    if (logPath().isEmpty())
        return;
    QFile file(logPath());
    // Reopened for each line, so nothing stays open; a failed open drops the line from the file
    // silently.
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

}  // namespace velantis

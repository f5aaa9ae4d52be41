#include "core/app/log_service.h"

#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/paths.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace velantis {
namespace {

struct LogState {
    QString logFile;
    bool fileOutput = false;
};

LogState& state()
{
    static LogState s;
    return s;
}

} // namespace

QCoro::Task<void> LogService::init()
{
    try {
        // The log lives in the user's documents folder and is started afresh at every run. A fresh
        // account may have no documents folder yet; should it not be creatable, the lines are
        // dropped as any unwritable line is.
        const QString folder = Paths::documentsDir();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/velantis_log.txt");
        state().logFile = path;
        if (QFile::exists(path)) {
            QFile file(path);
            if (!file.remove())
                throw AppException(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
        }
        state().fileOutput = true;
        log(QStringLiteral("LogService initialized: ") + path);
    } catch (const AppException& error) {
        state().fileOutput = false;
        qDebug().noquote() << QStringLiteral("LogService init failed: ") + error.printed();
    }
    co_return;
}

void LogService::log(const QString& message)
{
    const QString time = Clock::instance().now().toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString line = u'[' + time + QStringLiteral("] ") + message;
    qDebug().noquote() << line;

    if (!state().fileOutput || state().logFile.isEmpty())
        return;
    QFile file(state().logFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + u'\n').toUtf8());
}

QString LogService::logFile()
{
    return state().logFile;
}

bool LogService::fileOutput()
{
    return state().fileOutput;
}

void LogService::resetForTest()
{
    state() = LogState{};
}

} // namespace velantis

/*
 * Funnels every Qt message into the one live capture under its mutex, since messages may come from
 * any thread. Construction installs the handler and switches on velantis.* debug output.
 * Destruction empties the filter rules and reinstalls the previous handler.
 */
#include "support/log_capture.h"

#include <QLoggingCategory>
#include <QMutexLocker>

namespace velantis::test {
namespace {

LogCapture* active = nullptr;

} // namespace

LogCapture::LogCapture()
{
    Q_ASSERT(!active);
    active = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
    QLoggingCategory::setFilterRules(QStringLiteral("velantis.*.debug=true"));
}

LogCapture::~LogCapture()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void LogCapture::handle(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!active)
        return;
    QMutexLocker lock(&active->mutex_);
    // A message with no category is kept as ": text". A qDebug in Qt's default category becomes
    // "default: text", the form that ownLines() and DebugConsole look for.
    active->lines_.append(QString::fromLatin1(context.category ? context.category : "") +
                          QStringLiteral(": ") + message);
    active->messages_.append(message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

QStringList LogCapture::ownLines() const
{
    QMutexLocker lock(&mutex_);
    QStringList own;
    for (const QString& line : lines_) {
        if (line.startsWith(QLatin1String("velantis.")) || line.startsWith(QLatin1String("default: ")))
            own.append(line);
    }
    return own;
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&mutex_);
    return messages_;
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex_);
    lines_.clear();
    messages_.clear();
}

QString LogCapture::lineContaining(const QString& text) const
{
    QMutexLocker lock(&mutex_);
    for (const QString& line : lines_) {
        if (line.contains(text))
            return line;
    }
    return {};
}

} // namespace velantis::test

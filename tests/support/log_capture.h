#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

namespace velantis::test {

// Collects every Qt message (debug to fatal, any category, any thread) for its lifetime, with the
// debug lines of our own categories (velantis.*) switched on. Restores the previous handler and
// filter rules when destroyed. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each message as "category: text".
    QStringList lines() const;
    // The lines of our own code: the velantis.* categories and the console (the default category).
    // Qt's own categories are left out, since a run with QT_LOGGING_RULES="*.debug=true" has Qt's
    // servers in the test process dump what they receive.
    QStringList ownLines() const;
    // Each message's text alone, as the debug console shows it.
    QStringList messages() const;
    void clear();
    // The first captured line containing `text`, or an empty string.
    QString lineContaining(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex mutex_;
    QStringList lines_;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace velantis::test

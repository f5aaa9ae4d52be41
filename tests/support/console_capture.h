#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velantis::test {

// Collects every debug-console line (qDebug, qInfo, qWarning...) for the life of the object instead
// of printing it. One at a time; UI thread only.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& line) const { return lines_.contains(line); }
    void clear() { lines_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace velantis::test

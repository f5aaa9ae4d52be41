#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace velantis::test {

// The helper process DesktopHelper started for `program` (an application's child until it is handled)
// once it runs; null before and after.
inline QProcess* runningHelper(const QString& program)
{
    const QList<QProcess*> processes =
        QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
    for (QProcess* process : processes)
        if (process->program() == program && process->state() == QProcess::Running)
            return process;
    return nullptr;
}

// Delivers what the last steps posted. A helper's answer reaches its awaiting task through posted
// events alone (the process's own signals and the clock's ticks are handled at once): once they are
// delivered, a task not done has been given no answer, and no later event would show that it was not.
inline void deliverPostedEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace velantis::test

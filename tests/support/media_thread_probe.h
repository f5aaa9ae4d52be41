#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/syscall.h>

namespace velantis::test {

// Whether the players' media thread (the thread named "media") waits in an open() of a file, as it does
// for a player of a pipe that nobody writes to: read from /proc, which names each thread and the system
// call it waits in.
inline bool mediaThreadWaitsInOpen()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "media")
            continue;
        QFile call(tasks.filePath(task + QStringLiteral("/syscall")));
        if (!call.open(QIODevice::ReadOnly))
            return false;
        const QByteArray number = call.readAll().split(' ').value(0);
#ifdef SYS_open
        if (number == QByteArray::number(SYS_open))
            return true;
#endif
        return number == QByteArray::number(SYS_openat);
    }
    return false;
}

} // namespace velantis::test

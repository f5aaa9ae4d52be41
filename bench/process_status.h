#pragma once

#include <QByteArray>
#include <QFile>

namespace velantis::bench {

// kB of the named line of /proc/self/status ("VmRSS", "VmHWM"), or -1 where it cannot be read.
inline long statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The process's resident memory in MB (0 where it cannot be read).
inline double residentMb()
{
    const long kb = statusKb("VmRSS");
    return kb < 0 ? 0 : kb / 1024.0;
}

} // namespace velantis::bench

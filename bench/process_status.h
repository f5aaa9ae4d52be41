#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The processor time of the whole process (every thread, user and system) in ms.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The C heap in MB over all of the allocator's arenas: what the program holds, and what the allocator
// keeps free for later (memory the program let go of that stays in the process). Both -1 where the C
// library cannot say.
struct HeapMb {
    double inUse = -1;
    double keptFree = -1;
};

inline HeapMb heapMb()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return {double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0),
            double(info.fordblks) / (1024.0 * 1024.0)};
#else
    return {};
#endif
}

} // namespace velantis::bench

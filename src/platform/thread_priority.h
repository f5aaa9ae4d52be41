#pragma once

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velantis {

// Lowers the calling thread below the UI thread by a nice value (0 is the UI thread's, 19 the
// lowest). On Linux a nice value is per thread and threads started from this one inherit it; Qt's
// thread priorities do nothing for ordinary threads there. Elsewhere it does nothing. Header only: the
// media module, which links none of our libraries, calls it too.
inline void setThisThreadNice(int nice)
{
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
#else
    (void)nice;
#endif
}

} // namespace velantis

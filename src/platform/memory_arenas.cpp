/*
 * Caps glibc's malloc arenas at kMostArenas unless MALLOC_ARENA_MAX is set; other C libraries
 * compile nothing here.
 */
#include "platform/memory_arenas.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velantis {

void MemoryArenas::limit()
{
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kMostArenas);
#endif
}

} // namespace velantis

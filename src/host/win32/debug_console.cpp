/*
 * Sets up the Windows host's console at start-up. The parent's console is tried first, and
 * consolePolicy decides whether to allocate a new console, after which the C streams are reopened
 * on it.
 */
#include "host/win32/debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#include "host/host_logic.h"

namespace velantis::host::win32 {

void AttachDebugConsole(const std::function<void()>& resyncEngine)
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // Re-ties the C++ streams to the reopened C streams; resyncEngine comes last, so the engine
    // follows the reopened streams.
    std::ios::sync_with_stdio();
    resyncEngine();
}

void AttachStartupConsole(const std::function<bool()>& debuggerPresent,
                          const std::function<void()>& resyncEngine)
{
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
    // The debugger is asked only when no parent console could be attached, since && stops early.
    if (consolePolicy(attached, !attached && debuggerPresent()) == ConsoleAction::AllocateDebugConsole)
        AttachDebugConsole(resyncEngine);
}

} // namespace velantis::host::win32

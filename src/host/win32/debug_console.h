#pragma once

#include <functional>

namespace velantis::host::win32 {

// Console for a start under a debugger: allocates one and reopens standard output and error on it,
// falling back to standard output's descriptor when "CONOUT$" cannot be opened. `resyncEngine` lets
// the engine's own output follow. Nothing happens when no console can be allocated.
void AttachDebugConsole(const std::function<void()>& resyncEngine);

// Start-up's console step: the parent's console when there is one, otherwise a console of our own
// only when `debuggerPresent` answers true.
void AttachStartupConsole(const std::function<bool()>& debuggerPresent,
                          const std::function<void()>& resyncEngine);

} // namespace velantis::host::win32

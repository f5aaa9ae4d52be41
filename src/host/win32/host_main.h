#pragma once

#include <functional>
#include <string>

#include "host/win32/host_calls.h"

namespace velantis::host::win32 {

// The whole run of the host: console, COM, engine project, main window, plug-ins, message loop.
// `adjustCalls` may replace entries of the real call table before anything uses it, and
// `executableDirectory` the lookup of the executable's folder (tests only). Returns the process exit
// code: 0 after the window was destroyed, 1 when the executable's folder is unknown or not valid
// UTF-16 (nothing is loaded then: every path would start at the drive's root), or when the engine
// library, the window, the engine or its view could not be started (with a message on standard
// error).
int RunHost(const std::function<void(HostCalls&)>& adjustCalls = {},
            const std::function<std::wstring()>& executableDirectory = {});

} // namespace velantis::host::win32

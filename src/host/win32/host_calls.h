#pragma once

#include <windows.h>

#include <functional>

#include "host/win32/engine_library.h"

namespace velantis::host::win32 {

// The window layer's calls whose answers depend on the machine, as a table: the real calls are the
// default, and a test replaces one entry to inject a value or record what was set.
struct HostCalls {
    std::function<UINT(HMONITOR)> monitorDpi;
    std::function<UINT(HWND)> windowDpi;
    std::function<bool()> debuggerPresent;
    std::function<HRESULT(HWND, DWORD, const void*, DWORD)> setWindowAttribute;

    // The real calls; the monitor's DPI is the engine's answer. DwmSetWindowAttribute comes from
    // the system folder's dwmapi.dll (E_NOTIMPL where it is missing).
    static HostCalls system(const EngineApi& engine);
};

} // namespace velantis::host::win32

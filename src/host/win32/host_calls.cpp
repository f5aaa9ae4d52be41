/*
 * Builds the table of machine-dependent calls from the real system functions. The monitor DPI
 * comes from the engine's operation table, and DwmSetWindowAttribute is found at run time. Each
 * entry is a lambda, so a test can overwrite any one of them after system() returns.
 */
#include "host/win32/host_calls.h"

namespace velantis::host::win32 {
namespace {

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

DwmSetWindowAttributeFn dwmSetWindowAttribute()
{
    // Loaded once from the system folder, never from beside the executable, and kept for the process.
    static const DwmSetWindowAttributeFn function = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dwm)
            return DwmSetWindowAttributeFn{};
        return reinterpret_cast<DwmSetWindowAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    return function;
}

} // namespace

HostCalls HostCalls::system(const EngineApi& engine)
{
    HostCalls calls;
    // The lambda copies the function pointer, so the table keeps no reference to `engine`.
    calls.monitorDpi = [fn = engine.getDpiForMonitor](HMONITOR monitor) { return fn(monitor); };
    calls.windowDpi = [](HWND window) { return GetDpiForWindow(window); };
    calls.debuggerPresent = [] { return IsDebuggerPresent() != FALSE; };
    calls.setWindowAttribute = [](HWND window, DWORD attribute, const void* value, DWORD size) {
        const DwmSetWindowAttributeFn fn = dwmSetWindowAttribute();
        return fn ? fn(window, attribute, value, size) : E_NOTIMPL;
    };
    return calls;
}

} // namespace velantis::host::win32

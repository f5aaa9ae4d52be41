// velantis.exe with the debugger test answering yes: the start a debugger would give, without one.
#include <windows.h>

#include "host/win32/host_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return velantis::host::win32::RunHost(
        [](velantis::host::win32::HostCalls& calls) { calls.debuggerPresent = [] { return true; }; });
}

/*
 * Runs the whole host with the real calls and returns its exit code as the process's.
 */
#include <windows.h>

#include "host/win32/host_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return velantis::host::win32::RunHost();
}

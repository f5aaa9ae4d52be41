// velantis.exe whose own folder is unknown (VELANTIS_SEAM_FOLDER=none) or no valid UTF-16
// (VELANTIS_SEAM_FOLDER=not-utf8): the starts the planted-module test must survive.
#include <windows.h>

#include <string>

#include "host/win32/host_main.h"
#include "host/win32/module_paths.h"

namespace {

std::wstring seamFolder()
{
    wchar_t mode[32] = {};
    GetEnvironmentVariableW(L"VELANTIS_SEAM_FOLDER", mode, 32);
    if (std::wstring(mode) == L"not-utf8")
        return velantis::host::win32::ExecutableDirectory() + L"\\lone" + wchar_t(0xD800);
    return {};
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return velantis::host::win32::RunHost({}, seamFolder);
}

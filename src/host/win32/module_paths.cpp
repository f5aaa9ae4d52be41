/*
 * Finds the executable's folder and limits where later library loads are searched.
 */
#include "host/win32/module_paths.h"

#include <windows.h>

namespace velantis::host::win32 {

std::wstring ExecutableDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the path was truncated: a 300-character path in
        // 260 slots retries with 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

void RestrictLibrarySearch()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // An empty string also drops the working directory from the search order.
    SetDllDirectoryW(L"");
}

} // namespace velantis::host::win32

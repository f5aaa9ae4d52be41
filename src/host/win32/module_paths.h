#pragma once

#include <string>

namespace velantis::host::win32 {

// The folder of the running executable (GetModuleFileNameW), without a trailing separator.
std::wstring ExecutableDirectory();

// Libraries loaded later without an explicit search are looked up only beside the executable and
// in the system folder, never in the working directory.
void RestrictLibrarySearch();

} // namespace velantis::host::win32

#pragma once

#include <string>
#include <vector>

namespace velantis::host::win32 {

// UTF-16 to UTF-8 with WideCharToMultiByte, rejecting invalid input; null or failure gives "".
std::string WideToUtf8(const wchar_t* text);

// The process's arguments after the program name, in UTF-8; empty when the command line cannot be
// split. An argument that cannot be converted is passed as "".
std::vector<std::string> CollectCommandLineArguments();

} // namespace velantis::host::win32

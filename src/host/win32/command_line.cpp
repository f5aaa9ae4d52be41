/*
 * Converts UTF-16 text to UTF-8 and splits the process's command line with CommandLineToArgvW.
 * Each argument after the program name is converted, and one that cannot be converted stays in the
 * list as "", so the positions hold.
 */
#include "host/win32/command_line.h"

#include <windows.h>

#include <cwchar>
#include <shellapi.h>

namespace velantis::host::win32 {

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    const int measured =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The measured length counts the terminator.
    const int length = measured - 1;
    if (measured == 0 || length == 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    // Passing the exact character count, without the terminator, writes exactly length bytes and
    // no NUL into the string.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                            utf8.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::vector<std::string> CollectCommandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(split[i]));
    // Releases the array that CommandLineToArgvW allocated.
    LocalFree(split);
    return arguments;
}

} // namespace velantis::host::win32

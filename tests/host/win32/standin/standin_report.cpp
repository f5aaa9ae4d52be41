#include "standin_report.h"

#include <windows.h>

#include <cstdio>

void StandInReport::append(const std::string& line)
{
    wchar_t path[MAX_PATH];
    if (GetEnvironmentVariableW(L"VELANTIS_STANDIN_REPORT", path, MAX_PATH) == 0)
        return;
    if (FILE* file = _wfopen(path, L"ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

std::string StandInReport::utf8(const wchar_t* text)
{
    if (!text || !*text)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    // The length from WideCharToMultiByte counts the terminating null, so dropping one byte leaves
    // exactly the text.
    out.resize(static_cast<std::size_t>(length - 1));
    return out;
}

// velantis_console_driver <host.exe> <result file> [arguments...]: leaves any console it has, opens a
// new one, starts the host in it (the host's parent console), waits for it, and writes the host's
// exit code and whether the stand-in engine's console marker for that process shows in the console.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/wait_bound.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    FreeConsole();
    if (!AllocConsole())
        return 3;
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 3; i < argc; ++i)
        commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 4;
    WaitForSingleObject(process.hProcess, velantis::test::kWaitMs);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);

    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring screen;
    if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
        screen.resize(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y));
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, screen.data(), static_cast<DWORD>(screen.size()), COORD{0, 0},
                                    &read);
        screen.resize(read);
    }
    const std::wstring marker = L"velantis-standin-conout-" + std::to_wstring(process.dwProcessId);
    FILE* result = _wfopen(argv[2], L"wb");
    if (!result)
        return 5;
    std::fprintf(result, "exit=%lu\nmarker=%s\n", exitCode,
                 screen.find(marker) != std::wstring::npos ? "shown" : "missing");
    std::fclose(result);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One run of a host executable from bin/ with the stand-in engine: its exit code, what it wrote to
// standard error, and the stand-in's report lines. A run that does not end within a minute is
// killed and reported as unfinished.
struct HostRun {
    bool finished = false;
    DWORD exitCode = 0;
    std::string standardError;
    std::vector<std::string> report;

    bool reported(const std::string& line) const;
    // The value of the first "key=value" line, or "" when there is none.
    std::string value(const std::string& key) const;
};

struct HostLaunch {
    std::wstring program = L"velantis.exe";
    std::vector<std::wstring> arguments;
    // VELANTIS_STANDIN_MODE for the run.
    std::wstring mode;
    DWORD creationFlags = 0;
    std::wstring workingDirectory;
};

class HostProcess final {
public:
    static HostRun run(const HostLaunch& launch);
    // The folder of the test executable: velantis.exe and the stand-in engine are there.
    static std::wstring binDirectory();
    // A fresh empty folder under the system's temporary folder.
    static std::wstring makeTempFolder(const std::wstring& name);
    // One argument quoted for CommandLineToArgvW.
    static std::wstring quote(const std::wstring& argument);
    static std::vector<std::string> readLines(const std::wstring& path);
};

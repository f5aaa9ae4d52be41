/*
 * Runs a host program from this test binary's own folder as a child process, with two environment
 * variables set only for that run. It gathers the child's standard output and error through one
 * pipe, waits for the child within a bound, and then reads the report file the child may have
 * written. HostRun's lookups search those report lines.
 */
#include "host_process.h"

#include <cstdio>
#include <fstream>

#include "support/wait_bound.h"

namespace {

// Sets an environment variable for its own lifetime and puts back the earlier state when
// destroyed; CreateProcessW below passes a null environment, so the child inherits whatever is
// set.
class ScopedVariable final {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name)
    {
        wchar_t previous[1024];
        const DWORD length = GetEnvironmentVariableW(name, previous, 1024);
        // Treated as absent, and so removed on destruction: an unset or empty variable (length 0)
        // and one of 1024 or more characters, for which the call returns the size it needs.
        had_ = length > 0 && length < 1024;
        if (had_)
            previous_ = previous;
        SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? previous_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
    std::wstring previous_;
    bool had_ = false;
};

} // namespace

bool HostRun::reported(const std::string& line) const
{
    for (const std::string& entry : report) {
        if (entry == line)
            return true;
    }
    return false;
}

std::string HostRun::value(const std::string& key) const
{
    for (const std::string& entry : report) {
        // This is a prefix test; the first matching entry wins, so with key "exit" the entry
        // "exit=3" gives "3". A missing key and an empty value both give "".
        if (entry.rfind(key + "=", 0) == 0)
            return entry.substr(key.size() + 1);
    }
    return {};
}

std::wstring HostProcess::binDirectory()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/"));
}

std::wstring HostProcess::makeTempFolder(const std::wstring& name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id and tick count keep folders of runs made at the same time from sharing a
    // name.
    const std::wstring folder = std::wstring(temp) + L"velantis-" + name + L"-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring HostProcess::quote(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only when a quote follows; for example, a\"b becomes "a\\\"b".
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::vector<std::string> HostProcess::readLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return lines;
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    // A last line without a newline is kept, but a trailing empty line is not.
    if (!line.empty())
        lines.push_back(line);
    std::fclose(file);
    return lines;
}

HostRun HostProcess::run(const HostLaunch& launch)
{
    const std::wstring folder = makeTempFolder(L"run");
    const std::wstring reportPath = folder + L"\\report.txt";
    ScopedVariable mode(L"VELANTIS_STANDIN_MODE", launch.mode);
    ScopedVariable report(L"VELANTIS_STANDIN_REPORT", reportPath);

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16);
    // Only the write end goes to the child; if the child also held the read end, the pipe would
    // never report its end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const std::wstring program = binDirectory() + L"\\" + launch.program;
    std::wstring commandLine = quote(program);
    for (const std::wstring& argument : launch.arguments)
        commandLine += L" " + quote(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd;
    startup.hStdOutput = writeEnd;
    PROCESS_INFORMATION process{};
    HostRun run;
    const BOOL created = CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, launch.creationFlags, nullptr,
        launch.workingDirectory.empty() ? nullptr : launch.workingDirectory.c_str(), &startup, &process);
    // The parent's copy of the write end must be closed here, or ReadFile would never see the end
    // of the pipe.
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        return run;
    }
    char buffer[4096];
    DWORD read = 0;
    // The pipe is drained before the wait so a child writing more than 64 KiB cannot block on a
    // full pipe.
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        run.standardError.append(buffer, read);
    CloseHandle(readEnd);
    run.finished = WaitForSingleObject(process.hProcess, velantis::test::kWaitMs) == WAIT_OBJECT_0;
    // A child still running after the bound is ended with exit code 99.
    if (!run.finished)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.report = readLines(reportPath);
    return run;
}

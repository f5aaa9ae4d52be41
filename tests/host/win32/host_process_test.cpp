/*
 * Launches the host executable, and seam variants of it, as child processes through
 * HostProcess::run and checks what each run leaves behind: its exit code, its standard error text
 * and the report lines the StandInEngine appends. Each test fills a HostLaunch, most with
 * DETACHED_PROCESS, picks engine behaviour through the mode string, and reads results back through
 * HostRun::value and HostRun::reported. Some tests first change state outside the test:
 * environment variables that the planted module reads, module copies planted in a temporary folder
 * or at a drive root, and the per-user LogPixels registry value. Each test then removes its change
 * again.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host_logic.h"
#include "host_process.h"

namespace {

// Converts in two passes. Passing -1 as the length treats the input as null-terminated, so the
// first call returns the size including the terminator. The final resize drops that terminator.
// For L"abc" the length is 4, the buffer holds "abc\0", and the result has size 3. An empty input
// gives length 1 and an empty result.
std::string utf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(length - 1));
    return out;
}

TEST(HostProcessTest, ExitCodesFollowHowTheRunEnds)
{
    struct Case {
        const wchar_t* mode;
        DWORD exitCode;
        bool failureText;
        const char* reportedLine;
    };
    // Modes are comma-separated lists. Adding hold-close changes only how the window goes away, so
    // that case still ends with exit code 0, as close-after-first-frame alone does.
    const Case cases[] = {
        {L"close-after-first-frame", 0, false, "controller-destroyed"},
        {L"fail-create", 1, true, "start=failed"},
        // The hook holds the first WM_CLOSE back; the stand-in then destroys the window itself.
        {L"hold-close,close-after-first-frame", 0, false, "close-held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.mode));
        HostLaunch launch;
        launch.mode = c.mode;
        launch.creationFlags = DETACHED_PROCESS;
        const HostRun run = HostProcess::run(launch);
        // ASSERT_TRUE returns from the whole test, so a run that never finished also skips the
        // cases after it.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compares whether the message is present with the expected flag. This checks both that
        // the failing run prints it and that the clean runs do not, and it prints the whole
        // standard error on a mismatch.
        EXPECT_EQ(run.standardError.find("Failed to create view controller.") != std::string::npos,
                  c.failureText)
            << run.standardError;
        EXPECT_TRUE(run.reported(c.reportedLine));
    }
}

TEST(HostProcessTest, ArgumentsReachTheEngineInUtf8)
{
    HostLaunch launch;
    launch.mode = L"close-after-first-frame";
    launch.creationFlags = DETACHED_PROCESS;
    // Covers a space with embedded quotes, non-ASCII text, an empty argument and a trailing
    // backslash. HostProcess::quote must escape each of these so that the child's command line
    // splits back into exactly these four arguments.
    launch.arguments = {L"with space \"quoted\"", L"Tiếng Việt", L"", L"C:\\path\\"};
    const HostRun run = HostProcess::run(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    std::vector<std::string> arguments;
    for (const std::string& line : run.report) {
        // rfind starting at position 0 can only match at the start, so this is a prefix test;
        // substr(4) then drops the four characters of "arg=".
        if (line.rfind("arg=", 0) == 0)
            arguments.push_back(line.substr(4));
    }
    // The second entry is the UTF-8 byte form of the second wide argument, written out as escapes
    // so the expectation does not depend on the source file's encoding.
    const std::vector<std::string> expected = {"with space \"quoted\"", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t",
                                               "", "C:\\path\\"};
    EXPECT_EQ(arguments, expected);
    // argc counts only the passed arguments, not the program name. The engine writes an empty
    // entry when the entry point is null or empty.
    EXPECT_EQ(run.value("argc"), "4");
    EXPECT_EQ(run.value("entry"), "");
}

TEST(HostProcessTest, ProjectPathsLieBesideTheExecutableAndAPlantedModuleIsNotLoaded)
{
    // Plants data\app.so under the working directory as a copy of a module whose DllMain creates
    // the marker file. Any load of the relative path data\app.so resolved against the working
    // directory would therefore leave the marker behind.
    const std::wstring workingDirectory = HostProcess::makeTempFolder(L"planted");
    CreateDirectoryW((workingDirectory + L"\\data").c_str(), nullptr);
    const std::wstring planted = workingDirectory + L"\\data\\app.so";
    ASSERT_TRUE(CopyFileW((HostProcess::binDirectory() + L"\\velantis_planted_module.dll").c_str(),
                          planted.c_str(), FALSE));
    const std::wstring marker = workingDirectory + L"\\planted-code-ran";
    SetEnvironmentVariableW(L"VELANTIS_PLANTED_MARKER", marker.c_str());

    HostLaunch launch;
    launch.mode = L"close-after-first-frame";
    launch.creationFlags = DETACHED_PROCESS;
    launch.workingDirectory = workingDirectory;
    const HostRun run = HostProcess::run(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    // All three paths must be absolute and lie under the folder of the test executable, which is
    // also the host's folder, never under the working directory.
    const std::string folder = utf8(HostProcess::binDirectory());
    EXPECT_EQ(run.value("library"), folder + "\\data\\app.so");
    EXPECT_EQ(run.value("assets"), folder + "\\data\\assets");
    EXPECT_EQ(run.value("icu"), folder + "\\data\\icudtl.dat");
    EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted module ran";

    // The planted file is live code: loading it by the relative path would have run it.
    HMODULE live = LoadLibraryW(planted.c_str());
    EXPECT_NE(live, nullptr);
    if (live)
        FreeLibrary(live);
    // Shows that the earlier marker check could fail: loading the planted copy directly does
    // create the marker.
    EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    SetEnvironmentVariableW(L"VELANTIS_PLANTED_MARKER", nullptr);
}

// Without its own folder the host would name "\velantis_engine.dll" and "\data\app.so": files at the
// root of the working directory's drive, where anyone may have put a library.
TEST(HostProcessTest, WithoutItsOwnFolderItLoadsNothingFromTheDriveRootAndEndsWithOne)
{
    const std::wstring workingDirectory = HostProcess::makeTempFolder(L"rootless");
    const std::wstring root = workingDirectory.substr(0, 3);
    ASSERT_EQ(root.substr(1), L":\\");
    const std::wstring plantedEngine = root + L"velantis_engine.dll";
    const std::wstring plantedModule = root + L"data\\app.so";
    const std::wstring moduleSource = HostProcess::binDirectory() + L"\\velantis_planted_module.dll";
    // The cleanup runs from the destructor, so the environment variables and the files at the
    // drive root are removed even when a later ASSERT returns early. It is declared before
    // anything is copied, so every exit path is covered.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        SetEnvironmentVariableW(L"VELANTIS_SEAM_FOLDER", nullptr);
        SetEnvironmentVariableW(L"VELANTIS_PLANTED_MARKER", nullptr);
        DeleteFileW(plantedEngine.c_str());
        DeleteFileW(plantedModule.c_str());
        RemoveDirectoryW((root + L"data").c_str());
    }};
    ASSERT_TRUE(CopyFileW(moduleSource.c_str(), plantedEngine.c_str(), FALSE));
    CreateDirectoryW((root + L"data").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(moduleSource.c_str(), plantedModule.c_str(), FALSE));
    const std::wstring marker = workingDirectory + L"\\planted-code-ran";
    SetEnvironmentVariableW(L"VELANTIS_PLANTED_MARKER", marker.c_str());

    // Each value of VELANTIS_SEAM_FOLDER is a different way for the seam host to be left without
    // its folder. Both must end with exit code 1 and the stated message.
    for (const wchar_t* folder : {L"none", L"not-utf8"}) {
        SCOPED_TRACE(utf8(folder));
        SetEnvironmentVariableW(L"VELANTIS_SEAM_FOLDER", folder);
        HostLaunch launch;
        launch.program = L"velantis_folder_seam_host.exe";
        launch.mode = L"close-after-first-frame";
        launch.creationFlags = DETACHED_PROCESS;
        launch.workingDirectory = workingDirectory;
        const HostRun run = HostProcess::run(launch);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_NE(run.standardError.find("The folder of velantis.exe could not be determined"),
                  std::string::npos)
            << run.standardError;
        // The engine constructor starts the report, so an empty report means no engine object was
        // ever created.
        EXPECT_TRUE(run.report.empty()) << "no engine was loaded";
        EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "planted code ran";
    }
}

// Runs the console driver, giving it the host's path and a result file. The driver is expected to
// write exit=0 and marker=shown there, and the host must attach to the driver's console rather
// than open its own.
TEST(HostConsoleTest, StartedFromAConsoleItAttachesToThatOneAndOpensNone)
{
    const std::wstring result = HostProcess::makeTempFolder(L"console") + L"\\result.txt";
    HostLaunch launch;
    launch.program = L"velantis_console_driver.exe";
    launch.arguments = {HostProcess::binDirectory() + L"\\velantis.exe", result};
    launch.mode = L"close-after-first-frame";
    // No DETACHED_PROCESS is set here, so the driver has a console for the host to attach to.
    const HostRun run = HostProcess::run(launch);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u);
    const std::vector<std::string> lines = HostProcess::readLines(result);
    const std::vector<std::string> expected = {"exit=0", "marker=shown"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(run.value("console"), "attached");
    EXPECT_FALSE(run.reported("streams-resynced")) << "no console of its own";
}

TEST(HostConsoleTest, DetachedWithoutADebuggerThereIsNoConsole)
{
    HostLaunch launch;
    launch.mode = L"close-after-first-frame";
    launch.creationFlags = DETACHED_PROCESS;
    const HostRun run = HostProcess::run(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.value("console"), "none");
    EXPECT_FALSE(run.reported("streams-resynced"));
}

// The debugger seam host makes the host act as if a debugger were present. The report must then
// show both standard streams reaching the console the host opened.
TEST(HostConsoleTest, UnderADebuggerAConsoleIsOpenedWithStandardOutputAndErrorOnIt)
{
    HostLaunch launch;
    launch.program = L"velantis_debugger_seam_host.exe";
    launch.mode = L"close-after-first-frame";
    launch.creationFlags = DETACHED_PROCESS;
    const HostRun run = HostProcess::run(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.value("console"), "attached");
    EXPECT_EQ(run.value("console-stdout"), "shown");
    EXPECT_EQ(run.value("console-stderr"), "shown");
    EXPECT_TRUE(run.reported("streams-resynced"));
    EXPECT_EQ(run.standardError.find("velantis-standin-stderr"), std::string::npos)
        << "standard error was reopened on the console";
}

// Sets HKCU\Control Panel\Desktop\LogPixels for the processes started meanwhile.
class ScopedLogPixels final {
public:
    explicit ScopedLogPixels(DWORD dpi)
    {
        // Remembers the current value only when it exists as a DWORD. Otherwise previous_ stays
        // empty, and the destructor deletes the value instead of writing one, which puts the
        // registry back as it was.
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
            ERROR_SUCCESS)
            previous_ = value;
        set(dpi);
    }
    ~ScopedLogPixels() { set(previous_); }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

private:
    // Opens or creates the key with write access only. A value is written as a REG_DWORD; nullopt
    // deletes LogPixels instead.
    static void set(std::optional<DWORD> value)
    {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        if (value)
            RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                           sizeof(DWORD));
        else
            RegDeleteValueW(key, L"LogPixels");
        RegCloseKey(key);
    }
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    std::optional<DWORD> previous_;
};

TEST(HostDpiTest, RealCallsFollowThePrefixAt144Dpi)
{
    HostRun run;
    {
        // The inner scope restores the registry value as soon as the child has run, before any
        // check, so a failing assertion cannot leave 144 set.
        ScopedLogPixels logPixels(144);
        HostLaunch launch;
        launch.mode = L"close-after-first-frame";
        launch.creationFlags = DETACHED_PROCESS;
        run = HostProcess::run(launch);
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    // Printed so that the observed values appear in the log even when every assertion passes.
    std::printf("at LogPixels 144: dpi-monitor=%s dpi-window=%s dpi-system=%s window=%s min-track=%s\n",
                run.value("dpi-monitor").c_str(), run.value("dpi-window").c_str(),
                run.value("dpi-system").c_str(), run.value("window").c_str(), run.value("min-track").c_str());
    EXPECT_EQ(run.value("dpi-monitor"), "144");
    EXPECT_EQ(run.value("dpi-window"), "144");
    // window is left,top,width,height as the engine reports it for the root window. These sizes,
    // and the min-track pair, are what the host must produce at 144 DPI.
    EXPECT_EQ(run.value("window"), "15,15,1920,1080");
    EXPECT_EQ(run.value("min-track"), "1350,1050");
}

} // namespace

/*
 * Runs the host from start to exit: it restricts library search, finds the executable's folder,
 * loads the engine library from it, builds the call table and attaches the startup console. It
 * then opens the main window and pumps messages until the window is destroyed. Each failure before
 * the loop prints to standard error and returns kExitStartFailure.
 */
#include "host/win32/host_main.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <objbase.h>
#include <string>

#include "host/host_logic.h"
#include "host/win32/command_line.h"
#include "host/win32/debug_console.h"
#include "host/win32/engine_library.h"
#include "host/win32/host_window.h"
#include "host/win32/module_paths.h"

namespace velantis::host::win32 {
namespace {

// The project's relative paths made absolute beside the executable: a "data" folder in the working
// directory must never be what the engine loads.
EngineProject projectBeside(const std::string& folder)
{
    // Each relative path of the default project is prefixed with the folder and a backslash: with
    // folder C:\App, a relative path P becomes C:\App\P.
    EngineProject project = makeEngineProject('\\');
    project.assetsPath = folder + "\\" + project.assetsPath;
    project.icuDataPath = folder + "\\" + project.icuDataPath;
    project.applicationLibraryPath = folder + "\\" + project.applicationLibraryPath;
    return project;
}

} // namespace

int RunHost(const std::function<void(HostCalls&)>& adjustCalls,
            const std::function<std::wstring()>& executableDirectory)
{
    // This must come before any library is loaded, including the engine.
    RestrictLibrarySearch();
    const std::wstring folder = executableDirectory ? executableDirectory() : ExecutableDirectory();
    const std::string folderUtf8 = WideToUtf8(folder.c_str());
    if (folder.empty() || folderUtf8.empty()) {
        // Without its own folder every path would start at the drive's root, where anyone may have put
        // a library: nothing is loaded at all.
        HostCalls calls = HostCalls::system(EngineApi{});
        if (adjustCalls)
            adjustCalls(calls);
        AttachStartupConsole(calls.debuggerPresent, [] {});
        std::fprintf(stderr, "%s\n", programFolderUnknownMessage("velantis.exe").c_str());
        return kExitStartFailure;
    }
    const std::wstring enginePath = folder + L"\\" + EngineLibrary::kFileName;
    EngineLibrary engine(enginePath);
    HostCalls calls = HostCalls::system(engine.api());
    if (adjustCalls)
        adjustCalls(calls);

    // The resync callback touches the engine only if it loaded. The console is attached before the
    // load check so that the failure message below reaches it.
    AttachStartupConsole(calls.debuggerPresent, [&engine] {
        if (engine.isLoaded())
            engine.api().resyncOutputStreams();
    });
    if (!engine.isLoaded()) {
        std::fprintf(stderr, "Failed to load the engine library %s.\n",
                     WideToUtf8(enginePath.c_str()).c_str());
        return kExitStartFailure;
    }

    // COM is initialised on this thread before the window and engine exist, and it is
    // uninitialised on each path after this point.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EngineProject project = projectBeside(folderUtf8);
    project.entryPointArguments = CollectCommandLineArguments();

    auto window = std::make_unique<HostWindow>(project, engine.api(), calls);
    const std::string title(kWindowTitle);
    if (!window->OpenWindow(std::wstring(title.begin(), title.end()), kWindowOrigin, kWindowSize)) {
        window.reset();
        CoUninitialize();
        return kExitStartFailure;
    }
    // This is set only after a successful open, so destroying the window is what ends the loop
    // below.
    window->SetQuitOnDestroy(true);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    window.reset();
    return kExitNormal;
}

} // namespace velantis::host::win32

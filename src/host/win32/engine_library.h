#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "host/win32/engine_api.h"

namespace velantis::host::win32 {

inline constexpr std::size_t kPluginCount = 11;

// The engine's operations as a table, so that a test can hand the window another one.
struct EngineApi {
    VelantisGetDpiForMonitorFn getDpiForMonitor = nullptr;
    VelantisEngineCreateFn engineCreate = nullptr;
    VelantisViewControllerCreateFn viewControllerCreate = nullptr;
    VelantisViewControllerDestroyFn viewControllerDestroy = nullptr;
    VelantisViewControllerGetEngineFn viewControllerGetEngine = nullptr;
    VelantisViewControllerGetViewFn viewControllerGetView = nullptr;
    VelantisViewGetHwndFn viewGetHwnd = nullptr;
    VelantisEngineGetRegistrarFn engineGetRegistrar = nullptr;
    VelantisHandleTopLevelMessageFn handleTopLevelMessage = nullptr;
    VelantisEngineReloadSystemFontsFn engineReloadSystemFonts = nullptr;
    VelantisEngineSetNextFrameCallbackFn engineSetNextFrameCallback = nullptr;
    VelantisViewControllerForceRedrawFn viewControllerForceRedraw = nullptr;
    VelantisResyncOutputStreamsFn resyncOutputStreams = nullptr;
    // In the order of the plug-in table (plugin_registrant.h).
    std::array<VelantisPluginRegister, kPluginCount> pluginRegistrations{};
};

// The engine library, loaded at run time from an absolute path with the search for its own
// dependencies limited to its folder and the system folder. Loaded only when every operation and
// every plug-in registration function was found; the library stays loaded while the object lives.
class EngineLibrary final {
public:
    // The engine library's file name, beside the executable.
    static constexpr const wchar_t* kFileName = L"velantis_engine.dll";

    explicit EngineLibrary(const std::wstring& absolutePath);
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    bool isLoaded() const { return loaded_; }
    const EngineApi& api() const { return api_; }

private:
    HMODULE module_ = nullptr;
    EngineApi api_;
    bool loaded_ = false;
};

} // namespace velantis::host::win32

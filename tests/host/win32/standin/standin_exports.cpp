// The engine interface of engine_api.h over StandInEngine; the engine, its view controller and its
// view are one object.
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "standin_engine.h"
#include "standin_report.h"

// C linkage keeps the names unmangled, so the host and the tests can look each function up by its
// plain name with GetProcAddress.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

// Every opaque handle this interface hands out, whether engine, view controller or view, is the
// same StandInEngine pointer, so this one cast serves all of them.
StandInEngine* engineOf(void* handle)
{
    return static_cast<StandInEngine*>(handle);
}

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

} // namespace

STANDIN_EXPORT UINT velantisGetDpiForMonitor(HMONITOR monitor)
{
    // The lookup runs once, on the first call; shcore is loaded only from System32 and never
    // freed, and when it or the export is missing the pointer stays null and every call takes the
    // screen-DC path below.
    static const auto getDpiForMonitor = [] {
        HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : GetDpiForMonitorFn{};
    }();
    UINT x = 0;
    UINT y = 0;
    // Only the horizontal DPI is returned; on any failure the system-wide LOGPIXELSX of the screen
    // DC is used, which is the same for every monitor.
    if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, 0 /* effective */, &x, &y)))
        return x;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

STANDIN_EXPORT VelantisEngineRef velantisEngineCreate(const VelantisEngineProperties* properties)
{
    // The properties are copied into the engine by value here, so a null pointer is not accepted.
    return reinterpret_cast<VelantisEngineRef>(new StandInEngine(*properties));
}

STANDIN_EXPORT VelantisViewControllerRef velantisViewControllerCreate(int width, int height,
                                                                      VelantisEngineRef engine)
{
    StandInEngine* standIn = engineOf(engine);
    // When start fails, as in fail-create mode, the engine made by velantisEngineCreate is deleted
    // here and null is returned, so the caller's engine handle no longer refers to a live object.
    if (!standIn->start(width, height)) {
        delete standIn;
        return nullptr;
    }
    return reinterpret_cast<VelantisViewControllerRef>(standIn);
}

STANDIN_EXPORT void velantisViewControllerDestroy(VelantisViewControllerRef controller)
{
    // Since controller, engine and view are one object, this single delete ends all three.
    delete engineOf(controller);
}

STANDIN_EXPORT VelantisEngineRef velantisViewControllerGetEngine(VelantisViewControllerRef controller)
{
    // The handle is passed back unchanged; the controller and the engine are the same pointer.
    return reinterpret_cast<VelantisEngineRef>(controller);
}

STANDIN_EXPORT VelantisViewRef velantisViewControllerGetView(VelantisViewControllerRef controller)
{
    return reinterpret_cast<VelantisViewRef>(controller);
}

STANDIN_EXPORT HWND velantisViewGetHwnd(VelantisViewRef view)
{
    // The HWND is the child window that start created; before a successful start it is still null.
    return engineOf(view)->view();
}

STANDIN_EXPORT VelantisRegistrarRef velantisEngineGetRegistrar(VelantisEngineRef engine, const char* name)
{
    // The registrar is owned by the engine's registrars_ list and lives as long as the engine.
    return engineOf(engine)->registrar(name);
}

STANDIN_EXPORT BOOL velantisHandleTopLevelMessage(VelantisViewControllerRef controller, HWND window,
                                                  UINT message, WPARAM, LPARAM, LRESULT* result)
{
    // WPARAM and LPARAM are not passed on; the engine sees only the window, the message and the
    // result slot, and its bool is turned into a Win32 BOOL.
    return engineOf(controller)->handleTopLevel(window, message, result) ? TRUE : FALSE;
}

STANDIN_EXPORT void velantisEngineReloadSystemFonts(VelantisEngineRef engine)
{
    engineOf(engine)->reloadFonts();
}

STANDIN_EXPORT void velantisEngineSetNextFrameCallback(VelantisEngineRef engine,
                                                       VelantisFrameCallback callback, void* userData)
{
    engineOf(engine)->setNextFrameCallback(callback, userData);
}

STANDIN_EXPORT void velantisViewControllerForceRedraw(VelantisViewControllerRef controller)
{
    engineOf(controller)->forceRedraw();
}

STANDIN_EXPORT void velantisResyncOutputStreams(void)
{
    // Turning synchronisation back on makes the C++ streams share the C stdio buffers again; the
    // counter and the report line let a test see that the call was made.
    std::ios::sync_with_stdio(true);
    ++StandInEngine::counters().resyncs;
    StandInReport::append("streams-resynced");
}

STANDIN_EXPORT VelantisStandInCounters* velantisStandInCounters(void)
{
    // The pointer is to the engine's static counters, so tests in the same process can read and
    // reset them directly.
    return &StandInEngine::counters();
}

// Plug-in stand-ins: each records that it was registered, and through which registrar.
#define STANDIN_PLUGIN(plugin)                                                                               \
    STANDIN_EXPORT void velantisRegister_##plugin(VelantisRegistrarRef registrar)                            \
    {                                                                                                        \
        StandInReport::append("plugin=" #plugin " registrar=" + registrar->name);                            \
    }

// Each expansion defines velantisRegister_<name>; the report line names both the plug-in and the
// registrar it was given, and the lines appear in the order the host calls these functions, not
// the order they are defined here.
STANDIN_PLUGIN(cloud_firestore)
STANDIN_PLUGIN(file_selector)
STANDIN_PLUGIN(firebase_auth)
STANDIN_PLUGIN(firebase_core)
STANDIN_PLUGIN(video_player_libs)
STANDIN_PLUGIN(video_output)
STANDIN_PLUGIN(screen_info)
STANDIN_PLUGIN(share_dialog)
STANDIN_PLUGIN(url_launcher)
STANDIN_PLUGIN(system_volume)
STANDIN_PLUGIN(window_manager)

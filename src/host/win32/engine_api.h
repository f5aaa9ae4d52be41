// The C interface between the Windows host and the UI engine library (velantis_engine.dll beside
// the executable). The host resolves these functions at run time; nothing is imported at load time.
// All calls happen on the host's main thread.
#pragma once

#include <windows.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VelantisEngine* VelantisEngineRef;
typedef struct VelantisViewController* VelantisViewControllerRef;
typedef struct VelantisView* VelantisViewRef;
typedef struct VelantisRegistrar* VelantisRegistrarRef;

// What the engine is started with. Strings are borrowed for the duration of the create call.
typedef struct VelantisEngineProperties {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* applicationLibraryPath;
    // Empty: the module's default entry function.
    const char* entryPoint;
    int argumentCount;
    // UTF-8; null when argumentCount is 0.
    const char* const* arguments;
    int32_t optionA;
    int32_t optionB;
} VelantisEngineProperties;

typedef void (*VelantisFrameCallback)(void* userData);
typedef void (*VelantisPluginRegister)(VelantisRegistrarRef registrar);

// Export names, resolved with GetProcAddress.
typedef UINT (*VelantisGetDpiForMonitorFn)(HMONITOR monitor);
typedef VelantisEngineRef (*VelantisEngineCreateFn)(const VelantisEngineProperties* properties);
// Takes ownership of the engine, also on failure (then returns null).
typedef VelantisViewControllerRef (*VelantisViewControllerCreateFn)(int width, int height,
                                                                    VelantisEngineRef engine);
// Shuts the engine and the application module down.
typedef void (*VelantisViewControllerDestroyFn)(VelantisViewControllerRef controller);
typedef VelantisEngineRef (*VelantisViewControllerGetEngineFn)(VelantisViewControllerRef controller);
typedef VelantisViewRef (*VelantisViewControllerGetViewFn)(VelantisViewControllerRef controller);
typedef HWND (*VelantisViewGetHwndFn)(VelantisViewRef view);
typedef VelantisRegistrarRef (*VelantisEngineGetRegistrarFn)(VelantisEngineRef engine, const char* name);
// Returns TRUE when the engine handled the message; *result then holds the answer.
typedef BOOL (*VelantisHandleTopLevelMessageFn)(VelantisViewControllerRef controller, HWND window,
                                                UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
typedef void (*VelantisEngineReloadSystemFontsFn)(VelantisEngineRef engine);
// Called once, on the main thread, after the next frame has been drawn; then forgotten.
typedef void (*VelantisEngineSetNextFrameCallbackFn)(VelantisEngineRef engine, VelantisFrameCallback callback,
                                                     void* userData);
typedef void (*VelantisViewControllerForceRedrawFn)(VelantisViewControllerRef controller);
typedef void (*VelantisResyncOutputStreamsFn)(void);

#ifdef __cplusplus
}
#endif

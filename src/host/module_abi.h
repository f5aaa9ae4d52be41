// The one C interface between the host executable and the application module (data/app.so).
// Plain C types only, so that either side can be rebuilt without the other.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define VELANTIS_MODULE_ABI_VERSION 2
#define VELANTIS_MODULE_ENTRY_NAME "velantis_module_main"

// Everything the host hands to the module. The host keeps the structure alive for as long as the
// window lives; the callbacks may be called only on the UI thread and only while `window` exists.
typedef struct VelantisHostContext {
    int abiVersion;
    // The host's main window (a QWidget*), created hidden.
    void* window;
    // Opaque data handed back to the callbacks below.
    void* hostData;
    // Places the module's root widget (a QWidget*) in the window's content slot; the window owns it.
    void (*attachContent)(void* hostData, void* widget);
    // The module has drawn its first frame; the host shows the window (once, however often called).
    void (*firstFrameDrawn)(void* hostData);
    // The module could not start; the host prints the UTF-8 message to standard error, closes the
    // window and ends with exit code 1.
    void (*startFailed)(void* hostData, const char* utf8Message);
    // The program's arguments after its name, as UTF-8. The module does not read them.
    int argumentCount;
    const char* const* arguments;
} VelantisHostContext;

// Returns 0 when the module started its start-up (which may still fail later through startFailed);
// anything else is an immediate failure.
typedef int (*VelantisModuleEntry)(const VelantisHostContext* context);

#ifdef __cplusplus
}
#endif

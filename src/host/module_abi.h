// The one C interface between the host executable and the application module (data/app.so).
// Plain C types only, so that either side can be rebuilt without the other.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define VELANTIS_MODULE_ABI_VERSION 1
#define VELANTIS_MODULE_ENTRY_NAME "velantis_module_main"

typedef struct VelantisHostContext {
    int abiVersion;
    // The host's main window (a QWidget*), created hidden. The module places its content in it.
    void* window;
    // Opaque data handed back to the callbacks below.
    void* hostData;
    // The module has drawn its first frame; the host shows the window (once).
    void (*firstFrameDrawn)(void* hostData);
    // The module could not start; the host prints the UTF-8 message and ends with exit code 1.
    void (*startFailed)(void* hostData, const char* utf8Message);
    // The program's arguments after its name, as UTF-8. The module does not read them.
    int argumentCount;
    const char* const* arguments;
} VelantisHostContext;

// Returns 0 when the module started its start-up; anything else is an immediate failure.
typedef int (*VelantisModuleEntry)(const VelantisHostContext* context);

#ifdef __cplusplus
}
#endif

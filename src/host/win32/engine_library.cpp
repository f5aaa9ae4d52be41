/*
 * Loads the engine library from an absolute path and looks up every export the host calls, plus
 * one registration function for each entry of kPlugins. loaded_ is true only when the library
 * loaded and every name resolved. The module handle is kept until destruction, so the resolved
 * pointers stay usable for the object's lifetime.
 */
#include "host/win32/engine_library.h"

#include "host/win32/plugin_registrant.h"

namespace velantis::host::win32 {
namespace {

template <typename Fn> bool resolve(HMODULE module, const char* name, Fn& target)
{
    // GetProcAddress returns a generic procedure pointer; the cast through void* turns it into the
    // exact typed pointer.
    target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return target != nullptr;
}

} // namespace

EngineLibrary::EngineLibrary(const std::wstring& absolutePath)
{
    // Searches for the library's own dependencies only in its own folder and in System32, never in
    // the working directory or PATH.
    module_ = LoadLibraryExW(absolutePath.c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module_)
        return;
    // && stops at the first missing export, so later names are not looked up once one fails.
    bool all = resolve(module_, "velantisGetDpiForMonitor", api_.getDpiForMonitor) &&
               resolve(module_, "velantisEngineCreate", api_.engineCreate) &&
               resolve(module_, "velantisViewControllerCreate", api_.viewControllerCreate) &&
               resolve(module_, "velantisViewControllerDestroy", api_.viewControllerDestroy) &&
               resolve(module_, "velantisViewControllerGetEngine", api_.viewControllerGetEngine) &&
               resolve(module_, "velantisViewControllerGetView", api_.viewControllerGetView) &&
               resolve(module_, "velantisViewGetHwnd", api_.viewGetHwnd) &&
               resolve(module_, "velantisEngineGetRegistrar", api_.engineGetRegistrar) &&
               resolve(module_, "velantisHandleTopLevelMessage", api_.handleTopLevelMessage) &&
               resolve(module_, "velantisEngineReloadSystemFonts", api_.engineReloadSystemFonts) &&
               resolve(module_, "velantisEngineSetNextFrameCallback", api_.engineSetNextFrameCallback) &&
               resolve(module_, "velantisViewControllerForceRedraw", api_.viewControllerForceRedraw) &&
               resolve(module_, "velantisResyncOutputStreams", api_.resyncOutputStreams);
    // Each plugin's function lands at the same index in pluginRegistrations as its entry in
    // kPlugins.
    for (std::size_t i = 0; i < kPlugins.size(); ++i)
        all = all && resolve(module_, kPlugins[i].registerFunction, api_.pluginRegistrations[i]);
    loaded_ = all;
}

EngineLibrary::~EngineLibrary()
{
    // Freed even when a lookup failed, since the library was still loaded.
    if (module_)
        FreeLibrary(module_);
}

} // namespace velantis::host::win32

#pragma once

#include <array>

#include "host/win32/engine_library.h"

namespace velantis::host::win32 {

struct PluginEntry {
    // The name the engine's registrar is asked for.
    const char* registrationName;
    // The plug-in's registration function, exported by its library.
    const char* registerFunction;
};

// The eleven native plug-ins in the order they are registered.
extern const std::array<PluginEntry, kPluginCount> kPlugins;

// Hands each plug-in, in table order, the engine's registrar for its name.
void RegisterAllPlugins(VelantisEngineRef engine, const EngineApi& api);

} // namespace velantis::host::win32

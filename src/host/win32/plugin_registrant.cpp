/*
 * Lists the native plug-ins and registers each one with the engine.
 */
#include "host/win32/plugin_registrant.h"

namespace velantis::host::win32 {

const std::array<PluginEntry, kPluginCount> kPlugins = {{
    {"cloud_firestore", "velantisRegister_cloud_firestore"},
    {"file_selector", "velantisRegister_file_selector"},
    {"firebase_auth", "velantisRegister_firebase_auth"},
    {"firebase_core", "velantisRegister_firebase_core"},
    {"video_player_libs", "velantisRegister_video_player_libs"},
    {"video_output", "velantisRegister_video_output"},
    {"screen_info", "velantisRegister_screen_info"},
    {"share_dialog", "velantisRegister_share_dialog"},
    {"url_launcher", "velantisRegister_url_launcher"},
    {"system_volume", "velantisRegister_system_volume"},
    {"window_manager", "velantisRegister_window_manager"},
}};

void RegisterAllPlugins(VelantisEngineRef engine, const EngineApi& api)
{
    // Index i pairs the table entry with pluginRegistrations[i], so the two arrays must stay in
    // the same order. Each registration function gets the registrar the engine returns for that
    // entry's name.
    for (std::size_t i = 0; i < kPlugins.size(); ++i)
        api.pluginRegistrations[i](api.engineGetRegistrar(engine, kPlugins[i].registrationName));
}

} // namespace velantis::host::win32

#include "platform/network_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcNetModule, "velantis.net")

namespace velantis {
namespace {

struct ModuleState {
    std::optional<QString> path;
    // Set once the module has been tried; null when it failed. The module stays loaded.
    std::optional<NetworkModule*> module;
    NetworkModule* builtIn = nullptr;
};

ModuleState& state()
{
    static ModuleState state;
    return state;
}

} // namespace

NetworkModule* NetworkModule::get()
{
    ModuleState& module = state();
    if (module.builtIn)
        return module.builtIn;
    if (!module.module) {
        QPluginLoader loader(modulePath());
        auto* loaded = qobject_cast<NetworkModule*>(loader.instance());
        if (!loaded)
            qCWarning(lcNetModule).noquote()
                << "the network module could not be loaded:" << loader.errorString();
        module.module = loaded;
    }
    return *module.module;
}

QString NetworkModule::modulePath()
{
    if (const std::optional<QString>& path = state().path)
        return *path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/net.so"));
}

void NetworkModule::setModulePath(const QString& path)
{
    state().path = path;
    state().module.reset();
}

void NetworkModule::useBuiltIn(NetworkModule* module)
{
    state().builtIn = module;
}

} // namespace velantis

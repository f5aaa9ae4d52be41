/*
 * Finds the network module implementation for get(). A built-in one registered by useBuiltIn()
 * wins; otherwise the plugin at modulePath() is loaded on the first call. The result, null
 * included, is cached in a function-local static. A load failure is described once, with the
 * loader's error and the path, to the report callback, or else as a warning. setModulePath() drops
 * the cached result so the next get() loads again, while the built-in pointer and report callback
 * stay until replaced.
 */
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
    std::function<void(const QString&)> reportFailure;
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
        const QString path = modulePath();
        NetworkModule* loaded = nullptr;
        // This reason covers the empty path; it is replaced as soon as a load is tried.
        QString why = QStringLiteral("the program's folder is unknown");
        if (!path.isEmpty()) {
            QPluginLoader loader(path);
            loaded = qobject_cast<NetworkModule*>(loader.instance());
            why = loader.errorString() + QStringLiteral(" (") + path + QLatin1Char(')');
        }
        if (!loaded) {
            const QString line = QStringLiteral("the network module could not be loaded: ") + why;
            if (module.reportFailure)
                module.reportFailure(line);
            else
                qCWarning(lcNetModule).noquote() << line;
        }
        // Caching a null keeps later calls from retrying the load or reporting it again.
        module.module = loaded;
    }
    return *module.module;
}

QString NetworkModule::modulePath()
{
    if (const std::optional<QString>& path = state().path)
        return *path;
    return modulePathIn(QCoreApplication::applicationDirPath());
}

QString NetworkModule::modulePathIn(const QString& programFolder)
{
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder))
        return QString();
    return QDir(programFolder).filePath(QStringLiteral("data/net.so"));
}

void NetworkModule::setModulePath(const QString& path)
{
    state().path = path;
    state().module.reset();
}

void NetworkModule::setLoadFailureReport(std::function<void(const QString& line)> report)
{
    state().reportFailure = std::move(report);
}

void NetworkModule::useBuiltIn(NetworkModule* module)
{
    state().builtIn = module;
}

} // namespace velantis

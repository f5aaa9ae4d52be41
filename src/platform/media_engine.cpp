#include "platform/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>

#include <optional>

#include "platform/media_engine_factory.h"

Q_LOGGING_CATEGORY(lcMedia, "velantis.media")

namespace velantis {
namespace {

struct ModuleState {
    std::optional<QString> path;
    // Set once the module has been tried; null when it failed. The module stays loaded.
    std::optional<MediaEngineFactory*> factory;
};

ModuleState& module()
{
    static ModuleState state;
    return state;
}

MediaEngineFactory* loadFactory()
{
    ModuleState& state = module();
    if (!state.factory) {
        QPluginLoader loader(MediaEngine::modulePath());
        auto* factory = qobject_cast<MediaEngineFactory*>(loader.instance());
        if (!factory)
            qCWarning(lcMedia).noquote() << "the media module could not be loaded:" << loader.errorString();
        state.factory = factory;
    }
    return *state.factory;
}

} // namespace

std::unique_ptr<MediaEngine> MediaEngine::create(Listener* listener)
{
    MediaEngineFactory* factory = loadFactory();
    return factory ? factory->create(listener) : nullptr;
}

QString MediaEngine::modulePath()
{
    if (const std::optional<QString>& path = module().path)
        return *path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/media.so"));
}

void MediaEngine::setModulePath(const QString& path)
{
    module().path = path;
    module().factory.reset();
}

} // namespace velantis

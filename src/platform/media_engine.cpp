/*
 * Loads the media module lazily and routes MediaEngine's static calls to its factory. Every call
 * shares a function-local static state: an optional path override, the cached factory result, and
 * a flag that a background load was started. prepare() maps the library early on a low-priority
 * thread. create() loads the factory on the calling thread once, caching a null on failure so the
 * warning appears only once. setModulePath() clears all three so the next create() tries again.
 */
#include "platform/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QThread>

#include <optional>
#include <utility>

#include "platform/media_engine_factory.h"

Q_LOGGING_CATEGORY(lcMedia, "velantis.media")

namespace velantis {
namespace {

struct ModuleState {
    std::optional<QString> path;
    // Set once the module has been tried; null when it failed. The module stays loaded.
    std::optional<MediaEngineFactory*> factory;
    // Set by the first prepare() so later calls start no second thread; only setModulePath()
    // clears it.
    bool preparing = false;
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
        const QString path = MediaEngine::modulePath();
        MediaEngineFactory* factory = nullptr;
        if (path.isEmpty()) {
            qCWarning(lcMedia) << "the media module could not be loaded: the program's folder is unknown";
        } else {
            QPluginLoader loader(path);
            factory = qobject_cast<MediaEngineFactory*>(loader.instance());
            if (!factory)
                qCWarning(lcMedia).noquote()
                    << "the media module could not be loaded:" << loader.errorString();
        }
        // A null is stored too, so a failed load is neither retried nor warned about again.
        state.factory = factory;
    }
    return *state.factory;
}

} // namespace

void MediaEngine::prepare()
{
    ModuleState& state = module();
    // std::exchange sets preparing and returns its old value, so only the first call passes. A
    // factory already tried or an empty path also ends it here.
    if (state.factory || modulePath().isEmpty() || std::exchange(state.preparing, true))
        return;
    // The loader found here on the UI thread later is the same library, already mapped and linked;
    // a first engine asked for meanwhile waits for the load instead of starting another.
    QThread* thread = QThread::create([path = modulePath()] { QPluginLoader(path).load(); });
    thread->setObjectName(QStringLiteral("media loader"));
    // The thread object deletes itself when the load finishes; nothing else keeps or joins it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

std::unique_ptr<MediaEngine> MediaEngine::create(Listener* listener)
{
    MediaEngineFactory* factory = loadFactory();
    return factory ? factory->create(listener) : nullptr;
}

void MediaEngine::releaseMemoryWhenIdle()
{
    const ModuleState& state = module();
    // Both checks are needed: the outer optional says the module was tried, the inner pointer that
    // it loaded. Before a successful create() nothing is done here.
    if (state.factory && *state.factory)
        (*state.factory)->releaseMemoryWhenIdle();
}

bool MediaEngine::closeAll(std::function<void()> done)
{
    const ModuleState& state = module();
    return state.factory && *state.factory && (*state.factory)->closeAll(std::move(done));
}

QString MediaEngine::modulePath()
{
    if (const std::optional<QString>& path = module().path)
        return *path;
    return modulePathIn(QCoreApplication::applicationDirPath());
}

QString MediaEngine::modulePathIn(const QString& programFolder)
{
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder))
        return QString();
    return QDir(programFolder).filePath(QStringLiteral("data/media.so"));
}

void MediaEngine::setModulePath(const QString& path)
{
    module().path = path;
    module().factory.reset();
    module().preparing = false;
}

} // namespace velantis

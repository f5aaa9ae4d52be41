/*
 * Forwards the factory interface to QtMediaEngine: create makes an engine for the listener, and
 * the two static calls are passed straight through.
 */
#include "media/media_plugin.h"

#include "media/qt_media_engine.h"

namespace velantis {

std::unique_ptr<MediaEngine> MediaPlugin::create(MediaEngine::Listener* listener)
{
    return std::make_unique<QtMediaEngine>(listener);
}

void MediaPlugin::releaseMemoryWhenIdle()
{
    QtMediaEngine::releaseMemoryWhenIdle();
}

bool MediaPlugin::closeAll(std::function<void()> done)
{
    return QtMediaEngine::closeAll(std::move(done));
}

} // namespace velantis

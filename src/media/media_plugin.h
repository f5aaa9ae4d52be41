/*
 * Declares the media module's Qt plugin class. Q_PLUGIN_METADATA and Q_INTERFACES register it
 * under the factory IID, so a loaded instance can be cast to MediaEngineFactory.
 */
#pragma once

#include <QObject>

#include "platform/media_engine_factory.h"

namespace velantis {

// The media module's plugin object, found by MediaEngine::create().
class MediaPlugin final : public QObject, public MediaEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELANTIS_MEDIA_ENGINE_FACTORY_IID)
    Q_INTERFACES(velantis::MediaEngineFactory)
public:
    std::unique_ptr<MediaEngine> create(MediaEngine::Listener* listener) override;
    void releaseMemoryWhenIdle() override;
    bool closeAll(std::function<void()> done) override;
};

} // namespace velantis

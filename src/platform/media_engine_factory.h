#pragma once

#include <QtPlugin>

#include <functional>
#include <memory>

#include "platform/media_engine.h"

namespace velantis {

// The interface of the media module's one plugin object: it makes the engines.
class MediaEngineFactory {
public:
    virtual ~MediaEngineFactory() = default;
    virtual std::unique_ptr<MediaEngine> create(MediaEngine::Listener* listener) = 0;
    virtual void releaseMemoryWhenIdle() = 0;
    virtual bool closeAll(std::function<void()> done) = 0;
};

} // namespace velantis

#define VELANTIS_MEDIA_ENGINE_FACTORY_IID "org.velantis.MediaEngineFactory/3"
Q_DECLARE_INTERFACE(velantis::MediaEngineFactory, VELANTIS_MEDIA_ENGINE_FACTORY_IID)

#pragma once

#include <QObject>

#include <memory>

#include "platform/media_engine.h"

namespace velantis {

// MediaEngine over Qt Multimedia. The Qt player, its video sink and its sound output live on the
// media thread, one thread shared by every engine: making a player, opening a source (GStreamer
// prerolls it there and then) and tearing a player down each hold their thread for several
// milliseconds, and GStreamer hands each frame over by waiting for the sink's thread. Calls go to
// that thread in order; what the player reports comes back to this engine's thread in order and
// reaches the listener there, frames as pictures (only the newest while one is on its way). A muted
// player has no sound output until its volume first rises above zero. Destroying the engine blocks
// nothing: the player is torn down on the media thread, and nothing reaches the listener after.
class QtMediaEngine final : public QObject, public MediaEngine {
    Q_OBJECT
public:
    explicit QtMediaEngine(Listener* listener);
    ~QtMediaEngine() override;

    void setSource(const QUrl& source) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 milliseconds) override;
    void setLooping(bool looping) override;
    void setVolume(int percent) override;

private:
    class Worker;
    struct Link;

    template <typename Call> void send(Call call);
    void takeFrame();

    Listener* listener_;
    std::shared_ptr<Link> link_;
    Worker* worker_;
};

} // namespace velantis

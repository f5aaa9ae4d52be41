#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "platform/media_engine.h"

namespace velantis {

// MediaEngine over Qt Multimedia. The Qt player, its video sink and its sound output live on the
// media thread, one thread shared by every engine: making a player, opening a source (GStreamer
// prerolls it there and then) and tearing a player down each hold their thread for several
// milliseconds, and GStreamer hands each frame over by waiting for the sink's thread. Calls go to
// that thread in order; what the player reports comes back to this engine's thread in order and
// reaches the listener there. Frames become pictures on the media thread, at the size asked for, and
// reach the listener with the other players' pictures (PictureDelivery; only the newest while one is
// on its way), and so does the position. As with a Qt player of this thread, play, pause, stop and a new
// source report the change of playing at once; a report of the media thread made before it had carried out
// the latest of them is out of date and dropped. A muted player has no sound output until its volume first
// rises above zero. Destroying the engine blocks nothing: the player is torn down on the media thread,
// nothing more is carried out there, and nothing reaches the listener after.
class QtMediaEngine final : public QObject, public MediaEngine {
    Q_OBJECT
public:
    explicit QtMediaEngine(Listener* listener);
    ~QtMediaEngine() override;

    // MediaEngine::releaseMemoryWhenIdle(); nothing before the first engine.
    static void releaseMemoryWhenIdle();
    // MediaEngine::closeAll(); false before the first engine.
    static bool closeAll(std::function<void()> done);

    void setSource(const QUrl& source) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 milliseconds) override;
    void setLooping(bool looping) override;
    void setVolume(int percent) override;
    void setFrameSize(const QSize& size, Qt::AspectRatioMode mode) override;

private:
    class Worker;
    struct Link;

    template <typename Call> void send(Call call);
    // A call that changes what plays: counted, and `playing` reported now if it changes.
    template <typename Call> void command(bool playing, Call call);
    void takeFrame();
    void takePicture();
    void takePosition();
    void reportPlaying(bool playing, quint64 commandsDone);

    Listener* listener_;
    quint64 commands_ = 0;
    bool playing_ = false;
    bool hasMedia_ = false;
    std::shared_ptr<Link> link_;
    Worker* worker_;
};

} // namespace velantis

#include "media/qt_media_engine.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "media/decoder_threads.h"
#include "media/frame_scaler.h"
#include "media/picture_delivery.h"
#include "platform/thread_priority.h"

namespace velantis {
namespace {

// The media thread's nice value (the UI thread keeps 0).
constexpr int kMediaNice = 5;

MediaEngine::Status statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::NoMedia:
        return MediaEngine::Status::NoMedia;
    case QMediaPlayer::LoadingMedia:
        return MediaEngine::Status::Loading;
    case QMediaPlayer::LoadedMedia:
        return MediaEngine::Status::Loaded;
    case QMediaPlayer::StalledMedia:
        return MediaEngine::Status::Stalled;
    case QMediaPlayer::BufferingMedia:
        return MediaEngine::Status::Buffering;
    case QMediaPlayer::BufferedMedia:
        return MediaEngine::Status::Buffered;
    case QMediaPlayer::EndOfMedia:
        return MediaEngine::Status::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
        return MediaEngine::Status::Invalid;
    }
    return MediaEngine::Status::Invalid;
}

// The media thread, started with the first engine. The media library's own objects, made with the
// first player, live on it for the rest of the run. When the program ends, the players still there are
// torn down on it while the event loop runs (closeAll, from the close of the main window); what is left
// when the application object goes is torn down then, and the thread stops. The UI thread never waits for
// it without a bound: a pipeline torn down there can block it for good (seen waiting for a pad's
// streaming lock), and under load it may simply be late. Past the bound the thread is left as it is, and
// the process ends without it.
class MediaThread final {
public:
    static MediaThread& instance()
    {
        MediaThread*& made = existing();
        if (!made)
            made = new MediaThread;
        return *made;
    }
    // Null until the first engine made it.
    static MediaThread*& existing()
    {
        static MediaThread* made = nullptr;
        return made;
    }

    QThread* thread() const { return thread_; }

    void add(QObject* worker)
    {
        const QMutexLocker lock(&mutex_);
        workers_.insert(worker);
        // Players are made again: the screen that gave its memory back is in use again.
        trimWanted_ = false;
    }
    // On the media thread, as the worker is torn down.
    void remove(QObject* worker)
    {
        bool trim = false;
        {
            const QMutexLocker lock(&mutex_);
            workers_.remove(worker);
            trim = workers_.isEmpty() && std::exchange(trimWanted_, false);
        }
        if (trim)
            trimNow();
    }

    // Any thread: once no player is left (now, or when the last one goes), what the players freed
    // goes back to the system.
    void releaseMemoryWhenIdle()
    {
        {
            const QMutexLocker lock(&mutex_);
            if (!workers_.isEmpty()) {
                trimWanted_ = true;
                return;
            }
        }
        QMetaObject::invokeMethod(
            keeper_, [] { trimNow(); }, Qt::QueuedConnection);
    }

    // MediaEngine::closeAll.
    bool closeAll(std::function<void()> done)
    {
        {
            const QMutexLocker lock(&mutex_);
            if (workers_.isEmpty())
                return false;
        }
        // Hands `done` back to the calling thread; it goes with it, or stays if the media thread never
        // gets there.
        auto* receiver = new QObject;
        ++closing_;
        QMetaObject::invokeMethod(
            keeper_,
            [this, receiver, done = std::move(done)]() mutable {
                closeWorkers();
                --closing_;
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, done = std::move(done)] {
                        done();
                        receiver->deleteLater();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return true;
    }

    // Whether a tear-down of every player is on its way: the players' calls queued before it are not
    // carried out (a source opened or a pipeline started only to be torn down would hold the thread).
    bool closing() const { return closing_ > 0; }

    // What tears a worker down at the close, on the media thread (the worker is gone after).
    std::function<void(QObject*)> close;

private:
    // How long the application object's end waits for the media thread to tear down what is left and stop.
    static constexpr int kStopBoundMs = 1000;

    MediaThread() : thread_(new QThread), keeper_(new QObject)
    {
        thread_->setObjectName(QStringLiteral("media"));
        keeper_->moveToThread(thread_);
        thread_->start();
        // Below the UI thread: a screenful of players starting at once must not take the cores the
        // window draws with. Threads the pipelines start from here inherit it.
        QMetaObject::invokeMethod(keeper_, [] { setThisThreadNice(kMediaNice); });
        qAddPostRoutine([] { instance().stop(); });
    }

    // On the media thread.
    void closeWorkers()
    {
        QSet<QObject*> left;
        {
            const QMutexLocker lock(&mutex_);
            left = workers_;
        }
        for (QObject* worker : std::as_const(left))
            close(worker);
    }

    // As the application object is destroyed, with no event loop left.
    void stop()
    {
        const auto stopped = std::make_shared<QSemaphore>();
        ++closing_;
        QMetaObject::invokeMethod(
            keeper_,
            [this, stopped] {
                closeWorkers();
                --closing_;
                stopped->release();
            },
            Qt::QueuedConnection);
        const QDeadlineTimer deadline(kStopBoundMs);
        if (stopped->tryAcquire(1, int(deadline.remainingTime()))) {
            thread_->quit();
            if (thread_->wait(deadline))
                return;
        }
        reportLeftRunning();
    }

    // The thread (and the QThread, which must not be destroyed while it runs) stays as it is, and the
    // process ends around it. Should it wake while the libraries clean up after main has returned, it
    // only finishes the call it was in: with the application object gone, no queued call reaches it.
    static void reportLeftRunning()
    {
        qWarning("velantis: the media thread did not stop within %d ms; the process ends without it",
                 kStopBoundMs);
    }

    // A player's pipeline runs a dozen threads, whose allocations the C library keeps after they
    // end. Giving them back holds the allocator's locks while it runs (tens of milliseconds, far more
    // on a busy machine), and the UI thread waits for them at its next allocation: it is done only
    // when the screen that played them asks, not whenever the last player goes (a list scrolled
    // quickly lets all of its players go while it moves).
    static void trimNow()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    QThread* thread_;
    QObject* keeper_;
    QMutex mutex_;
    QSet<QObject*> workers_;
    bool trimWanted_ = false;
    std::atomic<int> closing_ = 0;
};

} // namespace

// What the media thread shares with the engine: the engine while it lives (under the mutex, so that
// it cannot go while something is being posted to it), whether the worker is still there, the size
// pictures are wanted at, the newest picture not yet taken, and the newest frame of a format the
// scaler does not read (turned into a picture on the engine's thread).
struct QtMediaEngine::Link {
    QMutex mutex;
    QtMediaEngine* engine = nullptr;
    // The worker was torn down with the media thread's close.
    bool closed = false;
    QVideoFrame frame;
    bool framePosted = false;
    QSize frameSize;
    Qt::AspectRatioMode frameMode = Qt::KeepAspectRatio;
    QImage picture;
    bool picturePosted = false;
    // The pictures made last, on the media thread only: one that nothing else holds any more (the
    // listener has moved on from it) is written again instead of a new one allocated.
    std::array<QImage, 3> made;
    size_t next = 0;
    // The newest position not yet taken: reported with the pictures, not on its own.
    qint64 position = 0;
    bool positionPosted = false;

    // On the media thread: the frame into a picture at the size wanted, for the engine to take with
    // the other players' pictures.
    void scale(const std::shared_ptr<Link>& self, const QVideoFrame& shown)
    {
        QSize size;
        Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
        {
            const QMutexLocker lock(&mutex);
            if (!engine)
                return;
            size = frameSize;
            mode = frameMode;
        }
        // Held only here, a picture is free: `picture` and whoever took it hold references too.
        QImage* slot = &made[next];
        for (QImage& candidate : made)
            if (candidate.isDetached()) {
                slot = &candidate;
                break;
            }
        QImage scaled = FrameScaler::scale(shown, size, mode, std::exchange(*slot, {}));
        if (scaled.isNull())
            return;
        *slot = scaled;
        next = (next + 1) % made.size();
        const QMutexLocker lock(&mutex);
        if (!engine)
            return;
        picture = std::move(scaled);
        if (std::exchange(picturePosted, true))
            return;
        PictureDelivery::instance().post([self] {
            QtMediaEngine* receiver = nullptr;
            {
                const QMutexLocker held(&self->mutex);
                receiver = self->engine;
            }
            // Engines are destroyed on this thread only: it cannot go before the call.
            if (receiver)
                receiver->takePicture();
        });
    }

    // Runs `call` on the engine's thread, unless the engine is gone by then.
    template <typename Call> void post(Call call)
    {
        const QMutexLocker lock(&mutex);
        if (engine)
            QMetaObject::invokeMethod(engine, std::move(call), Qt::QueuedConnection);
    }
};

// The Qt player and its outputs, on the media thread; made there by its first call.
class QtMediaEngine::Worker final : public QObject {
public:
    explicit Worker(std::shared_ptr<Link> link) : link_(std::move(link))
    {
        MediaThread::instance().add(this);
    }
    ~Worker() override { MediaThread::instance().remove(this); }

    static void close(QObject* object)
    {
        auto* worker = static_cast<Worker*>(object);
        {
            const QMutexLocker lock(&worker->link_->mutex);
            worker->link_->closed = true;
        }
        delete worker;
    }

    QMediaPlayer* player()
    {
        if (!player_)
            build();
        return player_;
    }

    // False once the engine has gone, or while every player is about to be torn down: what is still
    // queued is not carried out.
    bool wanted()
    {
        if (MediaThread::instance().closing())
            return false;
        const QMutexLocker lock(&link_->mutex);
        return link_->engine != nullptr;
    }

    // Playing commands carried out so far, for the reports that follow them.
    quint64 commandsDone = 0;

    void setVolume(float volume)
    {
        if (audio_) {
            audio_->setVolume(volume);
            return;
        }
        if (volume == 0.0F)
            return;
        audio_ = new QAudioOutput(this);
        audio_->setVolume(volume);
        player()->setAudioOutput(audio_);
    }

private:
    void build()
    {
        player_ = new QMediaPlayer(this);
        // GStreamer is initialised by now, before the player opens anything.
        DecoderThreads::limitForSmallFrames();
        video_ = new QVideoSink(this);
        player_->setVideoSink(video_);
        const std::shared_ptr<Link> link = link_;
        connect(video_, &QVideoSink::videoFrameChanged, this, [link](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            // At the size shown this takes a fraction of a millisecond: cheaper than waking a thread.
            if (FrameScaler::canScale(frame.pixelFormat())) {
                link->scale(link, frame);
                return;
            }
            const QMutexLocker lock(&link->mutex);
            if (!link->engine)
                return;
            link->frame = frame;
            if (link->framePosted)
                return;
            link->framePosted = true;
            QtMediaEngine* engine = link->engine;
            QMetaObject::invokeMethod(
                engine, [engine] { engine->takeFrame(); }, Qt::QueuedConnection);
        });
        // Each playing player reports its position ten times a second: a dozen of them would wake the
        // UI thread more often than their frames do. The newest goes with the next pictures.
        connect(player_, &QMediaPlayer::positionChanged, this, [link](qint64 position) {
            const QMutexLocker lock(&link->mutex);
            if (!link->engine)
                return;
            link->position = position;
            if (std::exchange(link->positionPosted, true))
                return;
            PictureDelivery::instance().post([link] {
                QtMediaEngine* receiver = nullptr;
                {
                    const QMutexLocker held(&link->mutex);
                    receiver = link->engine;
                }
                if (receiver)
                    receiver->takePosition();
            });
        });
        connect(player_, &QMediaPlayer::durationChanged, this, [link](qint64 duration) {
            link->post([link, duration] { link->engine->listener_->durationChanged(duration); });
        });
        connect(player_, &QMediaPlayer::playbackStateChanged, this,
                [this, link](QMediaPlayer::PlaybackState state) {
                    const bool playing = state == QMediaPlayer::PlayingState;
                    link->post(
                        [link, playing, done = commandsDone] { link->engine->reportPlaying(playing, done); });
                });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [link](QMediaPlayer::MediaStatus status) {
            const Status mapped = statusOf(status);
            link->post([link, mapped] { link->engine->listener_->statusChanged(mapped); });
        });
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [link](QMediaPlayer::Error, const QString& message) {
                    link->post([link, message] { link->engine->listener_->errorOccurred(message); });
                });
    }

    std::shared_ptr<Link> link_;
    QMediaPlayer* player_ = nullptr;
    QVideoSink* video_ = nullptr;
    QAudioOutput* audio_ = nullptr;
};

void QtMediaEngine::releaseMemoryWhenIdle()
{
    if (MediaThread* media = MediaThread::existing())
        media->releaseMemoryWhenIdle();
}

bool QtMediaEngine::closeAll(std::function<void()> done)
{
    MediaThread* media = MediaThread::existing();
    return media && media->closeAll(std::move(done));
}

QtMediaEngine::QtMediaEngine(Listener* listener)
    : listener_(listener), link_(std::make_shared<Link>()), worker_(new Worker(link_))
{
    PictureDelivery::instance();
    link_->engine = this;
    MediaThread& media = MediaThread::instance();
    media.close = &Worker::close;
    worker_->moveToThread(media.thread());
}

QtMediaEngine::~QtMediaEngine()
{
    const QMutexLocker lock(&link_->mutex);
    link_->engine = nullptr;
    link_->frame = {};
    link_->picture = {};
    if (!link_->closed)
        worker_->deleteLater();
}

template <typename Call> void QtMediaEngine::send(Call call)
{
    const QMutexLocker lock(&link_->mutex);
    if (link_->closed)
        return;
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, call = std::move(call)] {
            if (worker->wanted())
                call(*worker);
        },
        Qt::QueuedConnection);
}

template <typename Call> void QtMediaEngine::command(bool playing, Call call)
{
    ++commands_;
    send([call = std::move(call)](Worker& worker) {
        ++worker.commandsDone;
        call(*worker.player());
    });
    if (playing != playing_) {
        playing_ = playing;
        listener_->playingChanged(playing);
    }
}

void QtMediaEngine::reportPlaying(bool playing, quint64 commandsDone)
{
    if (commandsDone != commands_ || playing == playing_)
        return;
    playing_ = playing;
    listener_->playingChanged(playing);
}

void QtMediaEngine::takeFrame()
{
    QVideoFrame frame;
    QSize size;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
    {
        const QMutexLocker lock(&link_->mutex);
        link_->framePosted = false;
        frame = std::exchange(link_->frame, {});
        size = link_->frameSize;
        mode = link_->frameMode;
    }
    if (!frame.isValid())
        return;
    const QImage picture = frame.toImage();
    const QSize shown = FrameScaler::targetSize(picture.size(), size, mode);
    listener_->frameChanged(shown == picture.size()
                                ? picture
                                : picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void QtMediaEngine::takePicture()
{
    QImage picture;
    {
        const QMutexLocker lock(&link_->mutex);
        picture = std::exchange(link_->picture, {});
        link_->picturePosted = false;
    }
    if (!picture.isNull())
        listener_->frameChanged(picture);
}

void QtMediaEngine::takePosition()
{
    qint64 position = 0;
    {
        const QMutexLocker lock(&link_->mutex);
        position = link_->position;
        link_->positionPosted = false;
    }
    listener_->positionChanged(position);
}

void QtMediaEngine::setFrameSize(const QSize& size, Qt::AspectRatioMode mode)
{
    const QMutexLocker lock(&link_->mutex);
    link_->frameSize = size;
    link_->frameMode = mode;
}

void QtMediaEngine::setSource(const QUrl& source)
{
    hasMedia_ = !source.isEmpty();
    command(false, [source](QMediaPlayer& player) { player.setSource(source); });
}

void QtMediaEngine::play()
{
    command(hasMedia_, [](QMediaPlayer& player) { player.play(); });
}

void QtMediaEngine::pause()
{
    command(false, [](QMediaPlayer& player) { player.pause(); });
}

void QtMediaEngine::stop()
{
    command(false, [](QMediaPlayer& player) { player.stop(); });
}

void QtMediaEngine::setPosition(qint64 milliseconds)
{
    send([milliseconds](Worker& worker) { worker.player()->setPosition(milliseconds); });
}

void QtMediaEngine::setLooping(bool looping)
{
    send([looping](Worker& worker) {
        worker.player()->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    });
}

void QtMediaEngine::setVolume(int percent)
{
    const float volume = float(std::clamp(percent, 0, 100)) / 100.0F;
    send([volume](Worker& worker) { worker.setVolume(volume); });
}

} // namespace velantis

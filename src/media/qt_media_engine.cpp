#include "media/qt_media_engine.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace velantis {
namespace {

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

// Started with the first engine and never stopped: the media library's own objects, made with the
// first player, live on it for the rest of the run.
QThread* mediaThread()
{
    static QThread* const thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("media"));
        made->start();
        return made;
    }();
    return thread;
}

} // namespace

// What the media thread shares with the engine: the engine while it lives (under the mutex, so that
// it cannot go while something is being posted to it) and the newest frame not yet taken.
struct QtMediaEngine::Link {
    QMutex mutex;
    QtMediaEngine* engine = nullptr;
    QVideoFrame frame;
    bool framePosted = false;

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
    explicit Worker(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    QMediaPlayer* player()
    {
        if (!player_)
            build();
        return player_;
    }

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
        video_ = new QVideoSink(this);
        player_->setVideoSink(video_);
        const std::shared_ptr<Link> link = link_;
        connect(video_, &QVideoSink::videoFrameChanged, this, [link](const QVideoFrame& frame) {
            const QMutexLocker lock(&link->mutex);
            link->frame = frame;
            if (!link->engine || link->framePosted)
                return;
            link->framePosted = true;
            QtMediaEngine* engine = link->engine;
            QMetaObject::invokeMethod(
                engine, [engine] { engine->takeFrame(); }, Qt::QueuedConnection);
        });
        connect(player_, &QMediaPlayer::positionChanged, this, [link](qint64 position) {
            link->post([link, position] { link->engine->listener_->positionChanged(position); });
        });
        connect(player_, &QMediaPlayer::durationChanged, this, [link](qint64 duration) {
            link->post([link, duration] { link->engine->listener_->durationChanged(duration); });
        });
        connect(player_, &QMediaPlayer::playbackStateChanged, this,
                [link](QMediaPlayer::PlaybackState state) {
                    const bool playing = state == QMediaPlayer::PlayingState;
                    link->post([link, playing] { link->engine->listener_->playingChanged(playing); });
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

QtMediaEngine::QtMediaEngine(Listener* listener)
    : listener_(listener), link_(std::make_shared<Link>()), worker_(new Worker(link_))
{
    link_->engine = this;
    worker_->moveToThread(mediaThread());
}

QtMediaEngine::~QtMediaEngine()
{
    {
        const QMutexLocker lock(&link_->mutex);
        link_->engine = nullptr;
        link_->frame = {};
    }
    // While the application closes, a later turn of the media thread may never come: wait for it.
    if (QCoreApplication::closingDown())
        QMetaObject::invokeMethod(
            worker_, [worker = worker_] { delete worker; }, Qt::BlockingQueuedConnection);
    else
        worker_->deleteLater();
}

template <typename Call> void QtMediaEngine::send(Call call)
{
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, call = std::move(call)] { call(*worker); }, Qt::QueuedConnection);
}

void QtMediaEngine::takeFrame()
{
    QVideoFrame frame;
    {
        const QMutexLocker lock(&link_->mutex);
        frame = std::exchange(link_->frame, {});
        link_->framePosted = false;
    }
    if (frame.isValid())
        listener_->frameChanged(frame.toImage());
}

void QtMediaEngine::setSource(const QUrl& source)
{
    send([source](Worker& worker) { worker.player()->setSource(source); });
}

void QtMediaEngine::play()
{
    send([](Worker& worker) { worker.player()->play(); });
}

void QtMediaEngine::pause()
{
    send([](Worker& worker) { worker.player()->pause(); });
}

void QtMediaEngine::stop()
{
    send([](Worker& worker) { worker.player()->stop(); });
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

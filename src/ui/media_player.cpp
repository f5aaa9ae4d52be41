#include "ui/media_player.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace velantis {

// Forwards the engine's calls to the player while it holds an engine; after release nothing arrives.
class MediaPlayer::EngineEvents final : public MediaEngine::Listener {
public:
    explicit EngineEvents(MediaPlayer& player) : player_(player) {}

    bool enabled = true;

    void frameChanged(const QImage& frame) override
    {
        if (enabled)
            player_.onFrame(frame);
    }
    void positionChanged(qint64 milliseconds) override
    {
        if (enabled)
            player_.onPosition(milliseconds);
    }
    void durationChanged(qint64 milliseconds) override
    {
        if (enabled)
            player_.onDuration(milliseconds);
    }
    void playingChanged(bool playing) override
    {
        if (enabled)
            player_.onEnginePlaying(playing);
    }
    void statusChanged(MediaEngine::Status status) override
    {
        if (enabled)
            player_.onStatus(status);
    }
    void errorOccurred(const QString& message) override
    {
        if (enabled)
            player_.fail(message);
    }

private:
    MediaPlayer& player_;
};

MediaPlayer::MediaPlayer(QObject* parent, Sound sound) : QObject(parent)
{
    if (sound == Sound::Off)
        volume_ = 0;
    endWait_.setSingleShot(true);
    endWait_.setInterval(kEndWaitMs);
    connect(&endWait_, &QTimer::timeout, this, &MediaPlayer::syncPlaying);
    createBackend();
}

void MediaPlayer::release()
{
    disconnect();
    if (events_)
        events_->enabled = false;
    setParent(QCoreApplication::instance());
    if (failed_ || !engine_ || !enginePlaying_) {
        deleteLater();
        return;
    }
    // Stopping a playing GStreamer pipeline waits for a new preroll, holding the media thread (and
    // every other player's frames) for up to a second. A pipeline that had time to settle in pause
    // tears down at once.
    engine_->pause();
    QTimer::singleShot(kSettleMs, this, [this] { delete this; });
}

MediaPlayer::~MediaPlayer()
{
    releaseBackend();
}

void MediaPlayer::setSource(const QUrl& source)
{
    if (failed_) {
        releaseBackend();
        createBackend();
        failed_ = false;
    }
    restartPending_ = false;
    loaded_ = false;
    loopCount_ = 0;
    duration_ = 0;
    position_ = 0;
    frameImage_ = {};
    source_ = source;
    if (engine_)
        engine_->setSource(source);
    else if (!source.isEmpty())
        fail(QStringLiteral("Không mở được trình phát video"));
    syncPlaying();
    emit frameChanged();
}

void MediaPlayer::setFile(const QString& path)
{
    setSource(QUrl::fromLocalFile(path));
}

QUrl MediaPlayer::source() const
{
    return source_;
}

void MediaPlayer::play()
{
    heldByCaller_ = false;
    if (failed_)
        setSource(source_);
    if (engine_ && !failed_ && !restartPending_)
        engine_->play();
}

void MediaPlayer::pause()
{
    heldByCaller_ = true;
    restartPending_ = false;
    if (engine_ && !failed_)
        engine_->pause();
    syncPlaying();
}

void MediaPlayer::stop()
{
    heldByCaller_ = true;
    restartPending_ = false;
    if (engine_ && !failed_)
        engine_->stop();
    syncPlaying();
}

void MediaPlayer::togglePlayPause()
{
    if (playing_)
        pause();
    else
        play();
}

void MediaPlayer::setPosition(qint64 milliseconds)
{
    if (engine_ && !failed_)
        engine_->setPosition(std::max<qint64>(0, milliseconds));
}

void MediaPlayer::setLooping(bool looping)
{
    if (looping_ == looping)
        return;
    looping_ = looping;
    if (!looping && restartPending_) {
        restartPending_ = false;
        syncPlaying();
        emit endOfMedia();
    }
}

void MediaPlayer::setVolume(int percent)
{
    volume_ = std::clamp(percent, 0, 100);
    applyVolume();
}

void MediaPlayer::setMuted(bool muted)
{
    muted_ = muted;
    applyVolume();
}

void MediaPlayer::applyVolume()
{
    if (engine_)
        engine_->setVolume(muted_ ? 0 : volume_);
}

qint64 MediaPlayer::duration() const
{
    return duration_;
}

qint64 MediaPlayer::position() const
{
    return position_;
}

QImage MediaPlayer::frameImage() const
{
    return frameImage_;
}

void MediaPlayer::setFrameSize(const QSize& size, Qt::AspectRatioMode mode)
{
    if (size == frameSize_ && mode == frameMode_)
        return;
    frameSize_ = size;
    frameMode_ = mode;
    if (engine_)
        engine_->setFrameSize(size, mode);
}

void MediaPlayer::onFrame(const QImage& frame)
{
    // The back end clears its picture when it stops; the last one stays until the source changes.
    if (frame.isNull())
        return;
    frameImage_ = frame;
    emit frameChanged();
}

void MediaPlayer::onPosition(qint64 milliseconds)
{
    position_ = milliseconds;
    emit positionChanged(milliseconds);
}

void MediaPlayer::onDuration(qint64 milliseconds)
{
    duration_ = milliseconds;
    emit durationChanged(milliseconds);
}

void MediaPlayer::onStatus(MediaEngine::Status status)
{
    switch (status) {
    case MediaEngine::Status::Loaded:
    case MediaEngine::Status::Buffering:
    case MediaEngine::Status::Buffered:
        if (!loaded_ && !source_.isEmpty()) {
            loaded_ = true;
            emit loaded(duration_);
        }
        break;
    case MediaEngine::Status::EndOfMedia:
        if (looping_ && heldByCaller_) {
            syncPlaying();
        } else if (looping_) {
            // Restarting from inside the back end's own end-of-stream handling is not re-entrant.
            restartPending_ = true;
            QMetaObject::invokeMethod(this, &MediaPlayer::restart, Qt::QueuedConnection);
        } else {
            syncPlaying();
            emit endOfMedia();
        }
        break;
    default:
        break;
    }
}

void MediaPlayer::onEnginePlaying(bool playing)
{
    enginePlaying_ = playing;
    // The back end reports the stop at the end of the media before the end itself, a few
    // milliseconds and often several turns of the event loop later: whether a loop turns it into a
    // restart is known only once that has arrived, or has not come in time.
    if (!playing && looping_) {
        endWait_.start();
        return;
    }
    endWait_.stop();
    syncPlaying();
}

void MediaPlayer::fail(const QString& message)
{
    // The back end reports one failure in several messages (and again on later commands).
    if (failed_)
        return;
    failed_ = true;
    restartPending_ = false;
    syncPlaying();
    emit errorOccurred(message.isEmpty() ? QStringLiteral("The media could not be played") : message);
}

void MediaPlayer::restart()
{
    if (!restartPending_)
        return;
    restartPending_ = false;
    ++loopCount_;
    if (engine_)
        engine_->play();
    syncPlaying();
    emit looped(loopCount_);
}

void MediaPlayer::createBackend()
{
    events_ = std::make_unique<EngineEvents>(*this);
    enginePlaying_ = false;
    engine_ = MediaEngine::create(events_.get());
    applyVolume();
    if (engine_ && !frameSize_.isEmpty())
        engine_->setFrameSize(frameSize_, frameMode_);
}

void MediaPlayer::releaseBackend()
{
    if (events_)
        events_->enabled = false;
    // A failed GStreamer pipeline takes a second to refuse each state change (stop, a new source),
    // holding the media thread meanwhile; deleting it is immediate.
    if (engine_ && !failed_)
        engine_->stop();
    frameImage_ = {};
    engine_.reset();
    events_.reset();
    enginePlaying_ = false;
}

void MediaPlayer::syncPlaying()
{
    const bool playing = !failed_ && (enginePlaying_ || restartPending_);
    if (playing == playing_)
        return;
    playing_ = playing;
    emit playingChanged(playing);
}

} // namespace velantis

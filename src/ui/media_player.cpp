#include "ui/media_player.h"

#include <QAudioOutput>
#include <QVideoSink>

#include <algorithm>

namespace velantis {

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent)
{
    createBackend();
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
    frame_ = {};
    frameImage_ = {};
    player_->setSource(source);
    syncPlaying();
    emit frameChanged();
}

void MediaPlayer::setFile(const QString& path)
{
    setSource(QUrl::fromLocalFile(path));
}

QUrl MediaPlayer::source() const
{
    return player_->source();
}

void MediaPlayer::play()
{
    if (failed_)
        setSource(source());
    if (!restartPending_)
        player_->play();
}

void MediaPlayer::pause()
{
    restartPending_ = false;
    if (!failed_)
        player_->pause();
    syncPlaying();
}

void MediaPlayer::stop()
{
    restartPending_ = false;
    if (!failed_)
        player_->stop();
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
    if (!failed_)
        player_->setPosition(std::max<qint64>(0, milliseconds));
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
    audio_->setVolume(float(volume_) / 100.0f);
}

void MediaPlayer::setMuted(bool muted)
{
    muted_ = muted;
    audio_->setMuted(muted);
}

qint64 MediaPlayer::duration() const
{
    return player_->duration();
}

qint64 MediaPlayer::position() const
{
    return player_->position();
}

QImage MediaPlayer::frameImage() const
{
    if (frameImage_.isNull() && frame_.isValid())
        frameImage_ = frame_.toImage();
    return frameImage_;
}

void MediaPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (!loaded_ && !player_->source().isEmpty()) {
            loaded_ = true;
            emit loaded(player_->duration());
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (looping_) {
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

void MediaPlayer::onPlaybackState(QMediaPlayer::PlaybackState state)
{
    // The back end reports the stop at the end of the media before the end itself: whether a loop
    // turns it into a restart is known only once that has arrived.
    if (state == QMediaPlayer::StoppedState && looping_) {
        QMetaObject::invokeMethod(this, &MediaPlayer::syncPlaying, Qt::QueuedConnection);
        return;
    }
    syncPlaying();
}

void MediaPlayer::onFrame(const QVideoFrame& frame)
{
    // The back end clears its sink when it stops; the last picture stays until the source changes.
    if (!frame.isValid())
        return;
    frame_ = frame;
    frameImage_ = {};
    emit frameChanged();
}

void MediaPlayer::onError(const QString& message)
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
    player_->play();
    syncPlaying();
    emit looped(loopCount_);
}

void MediaPlayer::createBackend()
{
    audio_ = std::make_unique<QAudioOutput>();
    audio_->setVolume(float(volume_) / 100.0f);
    audio_->setMuted(muted_);
    sink_ = std::make_unique<QVideoSink>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(audio_.get());
    player_->setVideoOutput(sink_.get());
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::onMediaStatus);
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, &MediaPlayer::onPlaybackState);
    connect(player_.get(), &QMediaPlayer::positionChanged, this, &MediaPlayer::positionChanged);
    connect(player_.get(), &QMediaPlayer::durationChanged, this, &MediaPlayer::durationChanged);
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { onError(message); });
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &MediaPlayer::onFrame);
}

void MediaPlayer::releaseBackend()
{
    disconnect(player_.get(), nullptr, this, nullptr);
    disconnect(sink_.get(), nullptr, this, nullptr);
    // A failed GStreamer pipeline takes a second to refuse each state change (stop, a new source),
    // blocking the window meanwhile; deleting it is immediate.
    if (!failed_)
        player_->stop();
    frame_ = {};
    player_.reset();
    sink_.reset();
    audio_.reset();
}

void MediaPlayer::syncPlaying()
{
    const bool playing =
        !failed_ && (player_->playbackState() == QMediaPlayer::PlayingState || restartPending_);
    if (playing == playing_)
        return;
    playing_ = playing;
    emit playingChanged(playing);
}

} // namespace velantis

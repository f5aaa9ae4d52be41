#include "media/qt_media_engine.h"

#include <QVideoFrame>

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

} // namespace

QtMediaEngine::QtMediaEngine(Listener* listener) : listener_(listener)
{
    player_.setVideoSink(&video_);
    connect(&video_, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { listener_->frameChanged(frame.toImage()); });
    connect(&player_, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { listener_->positionChanged(position); });
    connect(&player_, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { listener_->durationChanged(duration); });
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        listener_->playingChanged(state == QMediaPlayer::PlayingState);
    });
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { listener_->statusChanged(statusOf(status)); });
    connect(&player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { listener_->errorOccurred(message); });
}

void QtMediaEngine::setSource(const QUrl& source)
{
    player_.setSource(source);
}

void QtMediaEngine::play()
{
    player_.play();
}

void QtMediaEngine::pause()
{
    player_.pause();
}

void QtMediaEngine::stop()
{
    player_.stop();
}

void QtMediaEngine::setPosition(qint64 milliseconds)
{
    player_.setPosition(milliseconds);
}

void QtMediaEngine::setLooping(bool looping)
{
    player_.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtMediaEngine::setVolume(int percent)
{
    const float volume = float(std::clamp(percent, 0, 100)) / 100.0F;
    if (!audio_) {
        if (volume == 0.0F)
            return;
        audio_ = std::make_unique<QAudioOutput>();
        audio_->setVolume(volume);
        player_.setAudioOutput(audio_.get());
        return;
    }
    audio_->setVolume(volume);
}

} // namespace velantis

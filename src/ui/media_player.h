#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "platform/media_engine.h"

namespace velantis {

// One media player over a MediaEngine (Qt Multimedia in the media module, loaded with the first
// player), whose latest frame views paint (MediaPlayerView). MediaBackend::initialize() must have run
// before the first one is made. Without the media module every source fails with a message.
//
// Setting a source loads it without playing; play() starts it. `loaded` comes once per source, when
// the media is open (its duration is known by then for files). `playingChanged` reports the playing
// state; a state that only lasts while the back end handles an event (the stop at the end of a loop)
// is not reported. At the end of a non-looping play `endOfMedia` comes and the player stops on its last
// frame; play() then starts again from the start. A looping player restarts from 0 instead and emits
// `looped` with the number of restarts since the source was set; one paused or stopped meanwhile
// stays so, also where the end was reached just before. A failure comes once as
// `errorOccurred` with a readable text; the player then counts as stopped, and play() or a new source
// starts afresh.
//
// A player made with Sound::Off starts at volume 0.
//
// It may be destroyed in any state: it stops first (a failed one is not stopped: GStreamer would
// block for a second), then releases the back end. UI thread only.
class MediaPlayer final : public QObject {
    Q_OBJECT
public:
    enum class Sound { On, Off };

    explicit MediaPlayer(QObject* parent = nullptr, Sound sound = Sound::On);
    ~MediaPlayer() override;

    // Gives the player up: it pauses, signals nothing more, and deletes itself once its back end has
    // settled (a playing one would hold the media thread for up to a second).
    void release();

    // An empty address unloads the current media.
    void setSource(const QUrl& source);
    void setFile(const QString& path);
    QUrl source() const;

    void play();
    void pause();
    void stop();
    void togglePlayPause();
    void setPosition(qint64 milliseconds);

    void setLooping(bool looping);
    bool isLooping() const { return looping_; }
    // 0 to 100; values outside are clamped.
    void setVolume(int percent);
    int volume() const { return volume_; }
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }

    bool isLoaded() const { return loaded_; }
    bool isPlaying() const { return playing_; }
    qint64 duration() const;
    qint64 position() const;
    int loopCount() const { return loopCount_; }

    // The latest frame, as an image; null until the source has shown one. Its size is the video's
    // unless setFrameSize() asked for another.
    QImage frameImage() const;
    // The size the frames are shown at, in device pixels, and how they fill it: frames come scaled
    // to it, turned into pictures off the UI thread. Empty: as they are.
    void setFrameSize(const QSize& size, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

signals:
    void loaded(qint64 durationMs);
    void durationChanged(qint64 durationMs);
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void looped(int count);
    void endOfMedia();
    void errorOccurred(const QString& message);
    void frameChanged();

private:
    // What the engine tells; the player's own signals share their names.
    class EngineEvents;

    void onFrame(const QImage& frame);
    void onPosition(qint64 milliseconds);
    void onDuration(qint64 milliseconds);
    void onEnginePlaying(bool playing);
    void onStatus(MediaEngine::Status status);
    void fail(const QString& message);
    void restart();
    void syncPlaying();
    void createBackend();
    void releaseBackend();
    void applyVolume();

    static constexpr int kSettleMs = 500;
    // How long a stop of a looping back end waits for the end of the media that makes it a restart.
    static constexpr int kEndWaitMs = 250;

    std::unique_ptr<EngineEvents> events_;
    QTimer endWait_;
    std::unique_ptr<MediaEngine> engine_;
    QUrl source_;
    QImage frameImage_;
    QSize frameSize_;
    Qt::AspectRatioMode frameMode_ = Qt::KeepAspectRatio;
    qint64 duration_ = 0;
    qint64 position_ = 0;
    bool enginePlaying_ = false;
    bool looping_ = false;
    bool loaded_ = false;
    bool playing_ = false;
    bool restartPending_ = false;
    // Paused or stopped by the caller since its last play(): an end of the media that the back end
    // reported before it saw the pause does not start a loop again.
    bool heldByCaller_ = false;
    bool failed_ = false;
    bool muted_ = false;
    int volume_ = 100;
    int loopCount_ = 0;
};

} // namespace velantis

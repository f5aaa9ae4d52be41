#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace velantis {

// What the application's media player needs of the media library: one source played with its
// sound, its frames handed over as pictures (made off the UI thread, at the size they are shown). The
// implementation lives in the media module (data/media.so beside the executable), which create() loads the
// first time an engine is made, so that Qt Multimedia and its sound libraries stay out of start-up. UI thread
// only: engines are made, used and destroyed there, and call their listener there. The listener must outlive
// its engine.
class MediaEngine {
public:
    // Mirrors Qt Multimedia's media status.
    enum class Status { NoMedia, Loading, Loaded, Stalled, Buffering, Buffered, EndOfMedia, Invalid };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void frameChanged(const QImage& frame) = 0;
        virtual void positionChanged(qint64 milliseconds) = 0;
        virtual void durationChanged(qint64 milliseconds) = 0;
        virtual void playingChanged(bool playing) = 0;
        virtual void statusChanged(Status status) = 0;
        virtual void errorOccurred(const QString& message) = 0;
    };

    virtual ~MediaEngine() = default;

    virtual void setSource(const QUrl& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    // Looping plays the source again from its start each time it ends, without end of media.
    virtual void setLooping(bool looping) = 0;
    // 0 (silent) to 100 (full); values outside are clamped.
    virtual void setVolume(int percent) = 0;
    // The size frames are shown at, in device pixels: pictures come scaled to it with `mode`. An
    // empty size, the default, hands them over as they are.
    virtual void setFrameSize(const QSize& size, Qt::AspectRatioMode mode) = 0;

    // Nothing when the media module cannot be loaded; the reason is printed the first time.
    static std::unique_ptr<MediaEngine> create(Listener* listener);
    // Starts loading the media module on a thread of its own (it takes a tenth of a second and more),
    // for a screen about to play videos: its first engine then does not wait for it on the UI thread.
    // Does nothing once the module was loaded or asked for.
    static void prepare();

    // For a screen that played many videos and has gone: once no engine is left (now, or when the
    // last one is destroyed), the memory the players' threads freed is given back to the system. It
    // holds the allocator while it runs, so it is not done whenever the last engine goes. Nothing
    // happens before the module made its first engine.
    static void releaseMemoryWhenIdle();

    // For the end of the program, while its event loop still runs: every engine's player is torn down on
    // the media thread, and `done` runs on the calling thread once they are all gone. Engines used or
    // destroyed after that do nothing. False, and `done` is never called, when there is no player to tear
    // down. The media thread may never get there (a pipeline torn down can block it for good): the caller
    // bounds its wait.
    static bool closeAll(std::function<void()> done);

    // data/media.so beside the executable; tests point it at the build's module.
    static QString modulePath();
    // <programFolder>/data/media.so; empty for an empty or relative folder, which would name the
    // working directory: nothing is loaded then.
    static QString modulePathIn(const QString& programFolder);
    static void setModulePath(const QString& path);
};

} // namespace velantis

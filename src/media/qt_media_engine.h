#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QVideoSink>

#include "platform/media_engine.h"

namespace velantis {

// MediaEngine over Qt Multimedia: a QMediaPlayer with a sound output and a video sink whose frames
// are handed to the listener as pictures.
class QtMediaEngine final : public QObject, public MediaEngine {
    Q_OBJECT
public:
    explicit QtMediaEngine(Listener* listener);

    void setSource(const QUrl& source) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 milliseconds) override;
    void setLooping(bool looping) override;
    void setVolume(int percent) override;

private:
    Listener* listener_;
    QAudioOutput audio_;
    QVideoSink video_;
    QMediaPlayer player_;
};

} // namespace velantis

#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QVideoSink>

#include <memory>

#include "platform/media_engine.h"

namespace velantis {

// MediaEngine over Qt Multimedia: a QMediaPlayer with a video sink whose frames are handed to the
// listener as pictures, and a sound output from the first volume above zero on (a muted player has
// none: making one and linking it into the pipeline costs the UI thread several milliseconds).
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
    std::unique_ptr<QAudioOutput> audio_;
    QVideoSink video_;
    QMediaPlayer player_;
};

} // namespace velantis

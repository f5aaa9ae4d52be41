#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace velantis {

class MediaPlayer;

// The small playback bar under a video: play/pause, a position slider that seeks while it is moved
// or clicked, and the time as "m:ss / m:ss". It shows a player it does not own; without one (or once
// that player is gone) the controls are disabled and the time reads "0:00 / 0:00". UI thread only.
class MediaControlsBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit MediaControlsBar(QWidget* parent = nullptr);

    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return player_; }

    // Whole minutes, then the seconds in two digits: 125000 → "2:05". Negative counts as 0.
    static QString formatTime(qint64 milliseconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPlaying(bool playing);
    void showPosition(qint64 position);
    void showDuration(qint64 duration);
    void updateTime();

    QPointer<MediaPlayer> player_;
    QToolButton* playPause_;
    QSlider* slider_;
    QLabel* time_;
    qint64 position_ = 0;
    qint64 duration_ = 0;
};

} // namespace velantis

#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace velantis {

class MediaPlayer;

// The video a history card shows, and its player: which entry the card is bound to, when the player
// is made, and what the card's actions do with it. The player is made only once the card has stayed
// built for a moment (cards scrolled past make none), and players of several cards start a little
// apart; it plays muted and looping. While the card is out of sight (hidden by its window or a page
// over it, or held: its window out of sight) the player pauses, also one still starting, and plays
// again when the card is in sight again, unless the user had paused it; a player due while the card
// was out of sight is made when it comes into sight. The state owns the player and releases it when
// it goes, when the card leaves the grid's range or is bound to another video, and before a video it
// shows is deleted. Asynchronous steps change nothing once the state is gone or bound to another
// video; a deletion once confirmed deletes the video its dialog was opened for. `card`, its parent,
// is where its dialogs, pages and messages open. UI thread only.
class InlineVideoCardState final : public QObject {
    Q_OBJECT
public:
    // The colour of deleting: the card's bin icon and the dialog's "Xóa".
    static constexpr QRgb kDeleteRed = 0xFFE53935;

    InlineVideoCardState(QVariantMap video, int index, std::function<void()> onDeleted, QWidget* card);
    ~InlineVideoCardState() override;

    // Shows `video` at `index` from now on, as a state made for it would: the player of the video
    // shown before released, the state and callback replaced, its player due anew.
    void bind(QVariantMap video, int index, std::function<void()> onDeleted);
    const QVariantMap& video() const { return video_; }
    int index() const { return index_; }
    // Counts the videos shown: a step started under one binding ends without effect under another.
    quint64 binding() const { return binding_; }

    void togglePlay();
    void toggleMute();
    QCoro::Task<void> openFullScreen();
    // Asks first; on yes, releases every player of the video (this state's, or another card's bound
    // to it since), deletes the video and calls the callback of the binding it was asked under. A
    // failure is told in a snack while the card lives.
    QCoro::Task<void> confirmDelete();

    // The card has left the grid's range: it waits, without a player, to be dropped or bound again.
    void leaveRange();
    // Hidden by its window or a page over it (a minimised window leaves isVisible() true).
    void setHidden(bool hidden);
    void setHeld(bool held);
    bool isHeld() const { return held_; }
    bool startsWhenInSight() const { return startOnShow_; }

    MediaPlayer* player() const { return player_; }
    // Follows the player (set as it is asked to play, before it reports so); isMuted changes only by
    // toggleMute.
    bool isPlaying = false;
    bool isMuted = true;

signals:
    // The player was made (before it opens its file) or released (before it is let go).
    void playerChanged();
    // isPlaying or isMuted may have changed.
    void changed();

private:
    QString videoId() const;
    void startWhenDue();
    // Makes the player once the card's stay is due: muted, looping, playing unless out of sight.
    QCoro::Task<void> autoPlay();
    bool outOfSight() const { return hidden_ || held_; }
    void setOutOfSight(bool hidden, bool held);
    void releasePlayer();
    // Releases the players of every state showing `videoId`.
    static void releasePlayersOf(const QString& videoId);

    QWidget* card_;
    QVariantMap video_;
    int index_;
    std::function<void()> onDeleted_;
    quint64 binding_ = 0;
    MediaPlayer* player_ = nullptr;
    QTimer dwell_;
    bool hidden_ = false;
    bool held_ = false;
    bool resumeOnShow_ = false;
    bool startOnShow_ = false;
};

} // namespace velantis

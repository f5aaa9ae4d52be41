#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace velantis {

class ElidedLabel;
class MediaPlayer;
class MediaPlayerView;

// One video of the history: its picture area plays the video at once, muted and looping (the
// thumbnail, or a dark placeholder, while there is no player: the file is gone or cannot be played),
// with the position and size pills and the title over it, and an info row with the model and scene,
// the age, and view, save and delete actions. A tap on the picture plays or pauses, a double tap
// opens the full-screen preview (pausing the card). Deleting asks first; after the files are gone
// `onDeleted` runs. The player is made only once the card has stayed built for a moment (cards
// scrolled past make none), and players of several cards start a little apart. While the card is
// hidden (the window minimised or hidden, a page over the dashboard) or held (setHeld: its window
// out of sight) its player pauses, also one still starting, and it plays again when the card is in
// sight again, unless the user had paused it; a card out of sight before its player started makes it
// when it comes into sight. The card owns its player, released when the card goes, hides itself, is
// bound to another video, or before its video is deleted. Asynchronous steps change nothing once the
// card is gone or bound to another video. Where the info row is too narrow for its texts beside the
// action icons, the icons take a row of their own under the texts. UI thread only.
class InlineVideoCard final : public QWidget {
    Q_OBJECT
public:
    InlineVideoCard(QVariantMap video, int index, std::function<void()> onDeleted, QWidget* parent = nullptr);
    ~InlineVideoCard() override;

    // The info row's height on a card `width` wide: taller where its icons take a row of their own.
    static int infoHeight(int width);

    // Draws a part of what every card shares at any size (the play badge, the icons, each text face)
    // ahead of the first card, so that the first cards to show do not pay for it in the turn that
    // paints them. One part a call, from step 0, each costing a few milliseconds the first time in the
    // process; false once every part is made (parts made already cost little).
    static bool prepareLooks(qreal ratio, int step);
    // Draws the veil of a paused card of `cardSize` ahead of the first card of that size.
    static void prepareVeil(const QSize& cardSize, qreal ratio);

    // "Vừa xong", then whole minutes, hours and days ago (cut toward zero); a future time is "Vừa xong".
    static QString formatTimeAgo(const QDateTime& time, const QDateTime& now);
    // clothing_vi, else "Video #" and the first eight characters of the id.
    static QString titleOf(const QVariantMap& video);
    // The non-empty of model_name and background_name joined by " • "; "" when both are empty.
    static QString linksOf(const QVariantMap& video);

    // Held while its window is out of sight in a way that hides no widget (unmapped, or minimised
    // where no window manager does it): as hidden.
    void setHeld(bool held);
    bool isHeld() const { return held_; }
    // Its player was due while the card was out of sight: it is made once the card is in sight.
    bool startsWhenInSight() const { return startOnShow_; }

    // Shows `video` at `index` from now on, as a card made for it would: the player of the video shown
    // before stopped and released, its picture, state and callbacks replaced; what the card had under
    // way for it ends without effect (a deletion already confirmed still reports to its callback).
    void bind(QVariantMap video, int index, std::function<void()> onDeleted);
    const QVariantMap& video() const { return video_; }
    int index() const { return index_; }

    QCoro::Task<void> autoPlay();
    void togglePlay();
    void toggleMute();
    QCoro::Task<void> openFullScreen();
    QCoro::Task<void> confirmDelete();

    MediaPlayer* player() const { return player_; }
    MediaPlayerView* videoController() const { return videoController_; }
    bool isPlaying = false;
    bool isMuted = true;

    QRect previewRect() const;
    bool hasThumbnail() const { return !thumbnail_.isNull(); }
    QToolButton* soundButton() const { return sound_; }
    QToolButton* fullScreenButton() const { return fullScreen_; }
    QToolButton* viewButton() const { return view_; }
    QToolButton* downloadButton() const { return download_; }
    QToolButton* deleteButton() const { return delete_; }
    QLabel* linksLabel() const { return links_; }
    QLabel* ageLabel() const { return age_; }
    ElidedLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Overlay;

    QToolButton* buildActionIcon(char16_t icon, QRgb color, const QString& name,
                                 std::function<void()> action);
    void showTexts();
    void layOut();
    // Reads the thumbnail in a later turn, once the card has its size.
    void loadThumbnailWhenSized();
    QCoro::Task<void> loadThumbnail();
    // Whether the card still lives and shows the video it showed at `binding`.
    static bool stillBound(const QPointer<InlineVideoCard>& card, quint64 binding);
    QCoro::Task<void> tapped(quint64 tap);
    void startWhenDue();
    bool outOfSight() const { return hidden_ || held_; }
    void leaveSight();
    void comeIntoSight();
    void releasePlayer();
    void sync();

    QVariantMap video_;
    int index_;
    std::function<void()> onDeleted_;
    // Counts the videos the card has shown: asynchronous steps started for one end without effect
    // once the card shows another.
    quint64 binding_ = 0;
    MediaPlayer* player_ = nullptr;
    MediaPlayerView* videoController_ = nullptr;
    // Made for the preview's size, corners cut; null while there is none.
    QImage thumbnail_;
    // The size, in device pixels, of the thumbnail asked for last.
    QSize thumbnailSize_;
    Overlay* overlay_;
    ElidedLabel* title_;
    QToolButton* sound_;
    QToolButton* fullScreen_;
    QLabel* links_;
    QLabel* age_;
    QToolButton* view_ = nullptr;
    QToolButton* download_ = nullptr;
    QToolButton* delete_ = nullptr;
    QTimer dwell_;
    quint64 taps_ = 0;
    bool afterDoubleClick_ = false;
    // Hidden by the window or a page over it (a minimised window leaves isVisible() true).
    bool hidden_ = false;
    bool held_ = false;
    bool resumeOnShow_ = false;
    bool startOnShow_ = false;
};

} // namespace velantis

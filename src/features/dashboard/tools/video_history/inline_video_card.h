#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

#include "features/dashboard/tools/video_history/inline_video_card_state.h"

class QLabel;
class QToolButton;

namespace velantis {

class ElidedLabel;
class MediaPlayer;
class MediaPlayerView;

// One video of the history, laid out and drawn: its picture area shows the video of its state's
// player, or, while there is none (not yet started, the file gone or unplayable), the thumbnail read
// at the area's size, else a dark placeholder; over it the position and size pills and the title, and
// under it an info row with the model and scene, the age, and view, save and delete actions. A tap on
// the picture plays or pauses, a double tap opens the full-screen preview (pausing the card). What the
// card shows and does with its video (binding, the player, sight, the actions) is its
// InlineVideoCardState; the card forwards to it. Steps started for one video change nothing once the
// card is gone or bound to another. Where the info row is too narrow for its texts beside the action
// icons, the icons take a row of their own under the texts. UI thread only.
class InlineVideoCard final : public QWidget {
    Q_OBJECT
public:
    InlineVideoCard(QVariantMap video, int index, std::function<void()> onDeleted, QWidget* parent = nullptr);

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
    void setHeld(bool held) { state_->setHeld(held); }
    bool isHeld() const { return state_->isHeld(); }
    // Its player was due while the card was out of sight: it is made once the card is in sight.
    bool startsWhenInSight() const { return state_->startsWhenInSight(); }

    // Shows `video` at `index` from now on, as a card made for it would: the player of the video shown
    // before stopped and released, its picture, state and callbacks replaced; what the card had under
    // way for it ends without effect (a deletion already confirmed still deletes the video it was
    // asked for and reports to its callback).
    void bind(QVariantMap video, int index, std::function<void()> onDeleted);
    int index() const { return state_->index(); }

    void togglePlay() { state_->togglePlay(); }
    void toggleMute() { state_->toggleMute(); }
    QCoro::Task<void> openFullScreen() { return state_->openFullScreen(); }
    QCoro::Task<void> confirmDelete() { return state_->confirmDelete(); }

    MediaPlayer* player() const { return state_->player(); }
    bool isPlaying() const { return state_->isPlaying; }
    bool isMuted() const { return state_->isMuted; }

    QRect previewRect() const;
    bool hasThumbnail() const { return !thumbnail_.isNull(); }
    QToolButton* soundButton() const { return sound_; }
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
    // Shows the frames of the state's player over the picture, or drops the view of one released.
    void showPlayer();
    void sync();

    InlineVideoCardState* state_;
    // The surface of the state's player; null while it has none.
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
    quint64 taps_ = 0;
    bool afterDoubleClick_ = false;
};

} // namespace velantis

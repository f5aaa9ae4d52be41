#pragma once

#include <QPointer>
#include <QWidget>

namespace velantis {

class MediaControlsBar;
class MediaPlayer;

// The video surface: paints the latest frame of a player it does not own (asking the player for
// frames of the size it shows, in device pixels, so that painting is a plain copy), scaled to fit on black
// (Contain) or cropped to fill (Cover), keeping the aspect ratio, optionally with rounded corners
// (they round the view's own painting; a visible bar keeps square corners).
// Until the player has a frame, and without a player, a quiet placeholder shows. The playback bar
// (MediaControlsBar) sits under the picture when controls are visible; they are hidden by default.
// Mouse events are left to the parent, which decides what a tap on the video does. UI thread only.
class MediaPlayerView final : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Contain, Cover };

    explicit MediaPlayerView(QWidget* parent = nullptr);

    // nullptr shows the placeholder. The view follows the player's destruction on its own.
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return player_; }

    void setControlsVisible(bool visible);
    bool controlsVisible() const { return controlsVisible_; }
    void setFit(Fit fit);
    void setCornerRadius(int radius);

    // Where the picture goes: the whole view, less the bar when it shows.
    QRect videoArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
    void askFrameSize();
    void frameChanged();
    // Where a frame of `frame` pixels is drawn, within the video area.
    QRect pictureRect(const QSize& frame) const;

    QPointer<MediaPlayer> player_;
    // Null until the controls are first shown.
    MediaControlsBar* controls_ = nullptr;
    bool controlsVisible_ = false;
    Fit fit_ = Fit::Contain;
    int cornerRadius_ = 0;
    // The size of the frame painted last, in pixels.
    QSize shownFrame_;
};

} // namespace velantis

#pragma once

#include <QWidget>

class QLabel;

namespace velantis {

class MediaPlayer;
class MediaPlayerView;
class RoundIconButton;
class UploadTile;

// The motion video's box: without a preview, the upload prompt; with one, the looping video cropped
// to fill (no playback controls), its length as a dark "Ns" chip in the bottom left corner (when
// above 0) and a red close button in the top right. A click on the box emits clicked(), one on the
// close button closeClicked(). UI thread only.
class DanceMotionBox final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 200;

    explicit DanceMotionBox(QWidget* parent = nullptr);

    // nullptr shows the prompt.
    void setPreview(MediaPlayer* player, qint64 seconds);
    void setInert(bool inert) { inert_ = inert; }

    UploadTile* prompt() const { return prompt_; }
    MediaPlayerView* view() const { return view_; }
    QLabel* durationChip() const { return chip_; }
    RoundIconButton* closeButton() const { return close_; }

signals:
    void clicked();
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    UploadTile* prompt_;
    MediaPlayerView* view_;
    QLabel* chip_;
    RoundIconButton* close_;
    bool inert_ = false;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace velantis {

class AppButton;
class Chip;
class DanceMotionBox;
class DanceTool;
class MediaPlayerView;
class RoundIconButton;
class UploadTile;

// The dance tab: the header, the scrolling input column (person box, motion box, quality chips, the
// run button, the status line and the tips) and the result area (the result video with its controls
// and "Tải về", the run's spinner, or the empty prompt). It shows its tool's fields again on every
// change; the boxes and chips stay usable during a run, except that a tap on a box picks nothing then.
class DancePanel final : public QWidget {
    Q_OBJECT
public:
    explicit DancePanel(DanceTool& tool, QWidget* parent = nullptr);

    UploadTile* personBox() const { return person_; }
    RoundIconButton* personClose() const { return personClose_; }
    DanceMotionBox* motionBox() const { return motion_; }
    Chip* chip720() const { return chip720_; }
    Chip* chip1080() const { return chip1080_; }
    AppButton* runButton() const { return run_; }
    QLabel* statusLabel() const { return status_; }
    MediaPlayerView* resultView() const { return resultView_; }
    AppButton* downloadButton() const { return download_; }
    QStackedWidget* resultStack() const { return resultStack_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildInputs();
    QWidget* buildResult();
    void sync();
    void placeDownload();

    DanceTool& tool_;
    UploadTile* person_ = nullptr;
    RoundIconButton* personClose_ = nullptr;
    DanceMotionBox* motion_ = nullptr;
    Chip* chip720_ = nullptr;
    Chip* chip1080_ = nullptr;
    AppButton* run_ = nullptr;
    QLabel* status_ = nullptr;
    QStackedWidget* resultStack_ = nullptr;
    QWidget* playerPage_ = nullptr;
    MediaPlayerView* resultView_ = nullptr;
    AppButton* download_ = nullptr;
    QVariantAnimation* spin_ = nullptr;
    qreal spinPhase_ = 0;
    QByteArray shownPerson_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QPointer>

#include "platform/file_share.h"
#include "ui/screen_state.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace velantis {

class AppButton;
class ElidedLabel;
class MediaPlayer;
class MediaPlayerView;
class VideoPreviewScreen;

// The preview page's state: the player (opened once, playing once, never looping), whether the video
// is open, plays, is muted and a copy is being saved. Player events change it only while the page
// lives. A failure to play, save or share shows a red snack bar and leaves the page usable; nothing
// is shown once the page has closed. UI thread only.
class VideoPreviewScreenState final : public ScreenState {
    Q_OBJECT
public:
    explicit VideoPreviewScreenState(VideoPreviewScreen* screen);

    // Makes the player and its surface, follows its playing state and its end, and opens the video.
    void initState();
    void initializeVideo();
    // Saves a copy where the user chooses, as "velantis_<videoId>.mp4" by default.
    QCoro::Task<void> downloadVideo();
    // Passes the video on; where nothing took it and its folder was opened instead, or the share failed,
    // says so, also when that is known only after the share has completed.
    QCoro::Task<void> shareVideo();
    void togglePlay();
    void toggleMute();
    // Closes the page, as the back button does.
    void close();

    MediaPlayer* player = nullptr;
    MediaPlayerView* videoController = nullptr;
    bool isInitialized = false;
    bool isSaving = false;
    // The share is being handed over (at most a few seconds, however long its helper then runs): the
    // share button waits disabled, so a second press starts no second mail program or folder window.
    bool isSharing = false;
    bool isPlaying = false;
    bool isMuted = false;

    static constexpr const char* kShareText = "Video Velantis 🎬✨";

    QWidget* loadingView() const;
    QWidget* playDisc() const { return playDisc_; }
    QToolButton* muteChip() const { return muteChip_; }
    QWidget* descriptionCard() const { return descriptionCard_; }
    ElidedLabel* descriptionLabel() const { return description_; }
    AppButton* downloadButton() const { return download_; }
    AppButton* newButton() const { return new_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* shareButton() const { return share_; }

protected:
    void sync() override;

private:
    void build();
    void showFailure(const QString& text);
    // Says where the file went when that is not the share facility, or why the share failed.
    void showShareOutcome(const FileShare::LaterOutcome& outcome);

    VideoPreviewScreen* screen_;
    QStackedWidget* playerArea_ = nullptr;
    QWidget* playDisc_ = nullptr;
    QToolButton* muteChip_ = nullptr;
    QWidget* descriptionCard_ = nullptr;
    ElidedLabel* description_ = nullptr;
    AppButton* download_ = nullptr;
    AppButton* new_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* share_ = nullptr;
    QVariantAnimation* savingTurn_ = nullptr;
    // A save runs, its dialog included: a second press starts nothing.
    bool saveRunning_ = false;
};

} // namespace velantis

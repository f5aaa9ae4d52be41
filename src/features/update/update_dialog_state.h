#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "features/update/update_dialog.h"
#include "ui/screen_state.h"

class QFrame;
class QLabel;
class QProgressBar;
class QVariantAnimation;

namespace velantis {

class AppButton;
class UpdateHeader;

// The state of UpdateDialog: idle → downloading (the button) → launching → the program ends;
// downloading → error on any failure; error → downloading ("Thử lại"). It builds the dialog's card
// once and shows the fields in sync(): progress and status only while downloading or launching, the
// error box only in the error state, the button except while launching (disabled, with a spinner,
// while downloading), "Để sau" only when idle and not forced. Progress moves only when the answer
// names its length and never passes 1. The download outlives the dialog; once the dialog is closed
// nothing is shown and nothing is started. UI thread only.
class UpdateDialogState final : public ScreenState {
    Q_OBJECT
public:
    enum class DownloadState { Idle, Downloading, Launching, Error };
    Q_ENUM(DownloadState)

    UpdateDialogState(UpdateDialog* dialog, UpdateDialog::Options options);

    DownloadState downloadState = DownloadState::Idle;
    double progress = 0;
    QString statusText;

    QCoro::Task<void> startDownload();

    // "Đang tải... 1.5 / 3.0 MB"
    static QString progressText(qint64 received, qint64 total);

private:
    void build();
    void sync() override;
    void showProgress(qint64 received, qint64 total);
    bool dialogShown() const;
    void fail(const QString& status);

    UpdateDialog* dialog_;
    UpdateDialog::Options options_;
    UpdateHeader* header_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* progressArea_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QFrame* errorBox_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    AppButton* updateButton_ = nullptr;
    AppButton* laterButton_ = nullptr;
    QVariantAnimation* spin_ = nullptr;
    qreal spinPhase_ = 0;
};

} // namespace velantis

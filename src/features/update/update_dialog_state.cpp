/*
 * Builds and drives the update dialog's content and runs the installer's download, verification
 * and launch. build() creates every widget once; sync() then shows, hides and relabels them from
 * downloadState, progress and statusText, and the changes to those fields are made inside setState
 * calls. startDownload moves the dialog to Downloading, then either to Error through fail() or to
 * Launching, after which the launcher ends the program. Progress and failures are dropped once the
 * dialog is hidden, and after every await the coroutine reaches the state only through a guarded
 * pointer, because the state may be destroyed with the dialog meanwhile.
 */
#include "features/update/update_dialog_state.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/app/installer_download.h"
#include "core/theme/app_theme.h"
#include "features/update/update_header.h"
#include "features/update/version_badge.h"
#include "platform/app_exception.h"
#include "platform/installer_launcher.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {
// Used for the content's sides and bottom, and again in the release notes' text width.
constexpr int kPadding = 24;
constexpr int kNotesMaxHeight = 160;
constexpr QRgb kNotesFill = 0xFFF5F5F5;
constexpr QRgb kErrorFill = 0xFFFFEBEE;
constexpr QRgb kErrorInk = 0xFFB71C1C;
constexpr QRgb kTrack = 0xFFEEEEEE;
// Bytes per MiB, so the download sizes are shown in MB with one decimal.
constexpr double kMiB = 1048576.0;

// The fixed size keeps the label exactly as large as its pixmap so the layout neither stretches
// nor shrinks the glyph.
QLabel* glyphLabel(char16_t glyph, int size, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(glyph, QColor::fromRgba(color), size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// The spinner animation exists before build() connects to it, and sync() runs once afterwards so
// the first frame already matches the current fields.
UpdateDialogState::UpdateDialogState(UpdateDialog* dialog, UpdateDialog::Options options)
    : ScreenState(dialog), dialog_(dialog), options_(std::move(options)), spin_(BusySpinner::makeTurn(this))
{
    build();
    sync();
}

// For example 5242880 of 20971520 bytes gives "5.0 / 20.0 MB" after the fixed prefix.
QString UpdateDialogState::progressText(qint64 received, qint64 total)
{
    return QStringLiteral("Đang tải... ") + QString::number(received / kMiB, 'f', 1) + QStringLiteral(" / ") +
           QString::number(total / kMiB, 'f', 1) + QStringLiteral(" MB");
}

void UpdateDialogState::build()
{
    QWidget* card = dialog_->body();
    auto* outer = new QVBoxLayout(card);
    // The card follows its content as parts show and hide.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header_ = new UpdateHeader(card);
    header_->setObjectName(QStringLiteral("updateHeader"));
    outer->addWidget(header_);

    content_ = new QWidget(card);
    QWidget* content = content_;
    // This fixed width sets the width of the whole card, the header included.
    content->setFixedWidth(UpdateDialog::kWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, 20, kPadding, kPadding);
    column->setSpacing(16);
    outer->addWidget(content);

    auto* title = new QLabel(QStringLiteral("Phiên Bản Mới Đã Sẵn Sàng!"), content);
    title->setObjectName(QStringLiteral("updateTitle"));
    title->setAlignment(Qt::AlignCenter);
    TextStyles::apply(title, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    column->addWidget(title);

    auto* badges = new QHBoxLayout();
    badges->setSpacing(4);
    badges->addStretch();
    auto* installed = new VersionBadge(QStringLiteral("v") + dialog_->currentVersion,
                                       VersionBadge::Kind::Installed, content);
    installed->setObjectName(QStringLiteral("currentVersionBadge"));
    badges->addWidget(installed);
    badges->addWidget(glyphLabel(Glyph::kArrowForward, 22, TextStyles::kLightGrey, content));
    auto* offered =
        new VersionBadge(QStringLiteral("v") + dialog_->latestVersion, VersionBadge::Kind::Offered, content);
    offered->setObjectName(QStringLiteral("latestVersionBadge"));
    badges->addWidget(offered);
    badges->addStretch();
    column->addLayout(badges);

    // The notes box exists only when the update info carries notes; otherwise the badges are
    // followed directly by the progress area.
    if (!dialog_->releaseNotes.isEmpty()) {
        auto* notesBox = new QFrame(content);
        notesBox->setObjectName(QStringLiteral("releaseNotesBox"));
        notesBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        notesBox->setStyleSheet(QStringLiteral("#releaseNotesBox { background: %1; border-radius: 12px; }")
                                    .arg(QColor(kNotesFill).name()));
        auto* notesColumn = new QVBoxLayout(notesBox);
        notesColumn->setContentsMargins(16, 14, 16, 14);
        notesColumn->setSpacing(8);
        auto* heading = new QHBoxLayout();
        heading->setSpacing(6);
        heading->addWidget(glyphLabel(Glyph::kAutoAwesome, 18, AppTheme::kPrimary, notesBox));
        auto* headingText = new QLabel(QStringLiteral("Có gì mới:"), notesBox);
        TextStyles::apply(headingText, 14, QFont::Bold, QColor::fromRgba(AppTheme::kText));
        heading->addWidget(headingText);
        heading->addStretch();
        notesColumn->addLayout(heading);

        // Created without a parent; setWidget below hands it to the scroll area.
        auto* notes = new QLabel(dialog_->releaseNotes);
        notes->setObjectName(QStringLiteral("releaseNotes"));
        notes->setWordWrap(true);
        // Plain text, so notes from the update info are shown literally and never read as markup.
        notes->setTextFormat(Qt::PlainText);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        TextStyles::apply(notes, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
        // Long notes scroll inside the box rather than push the buttons off the window.
        auto* scroll = new QScrollArea(notesBox);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        ScrollBarStyle::apply(scroll);
        scroll->setWidget(notes);
        // 420 minus twice 24 of content padding minus the box's 16 + 16 margins gives 340 pixels;
        // the scroll area is as tall as the notes wrapped at that width, but at most 160, beyond
        // which it scrolls.
        const int textWidth = UpdateDialog::kWidth - 2 * kPadding - 32;
        scroll->setFixedHeight(std::min(notes->heightForWidth(textWidth), kNotesMaxHeight));
        notesColumn->addWidget(scroll);
        column->addWidget(notesBox);
    }

    progressArea_ = new QWidget(content);
    auto* progressColumn = new QVBoxLayout(progressArea_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(8);
    progressBar_ = new QProgressBar(progressArea_);
    progressBar_->setObjectName(QStringLiteral("downloadProgress"));
    // A range of 0 to 1000 gives per-mille steps; sync() maps progress from 0 to 1 onto it.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(8);
    progressBar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: %2; border-radius: 4px; }")
            .arg(QColor(kTrack).name(), QColor::fromRgba(AppTheme::kPrimary).name()));
    progressColumn->addWidget(progressBar_);
    statusLabel_ = new QLabel(progressArea_);
    statusLabel_->setObjectName(QStringLiteral("downloadStatus"));
    TextStyles::apply(statusLabel_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    progressColumn->addWidget(statusLabel_);
    column->addWidget(progressArea_);

    errorBox_ = new QFrame(content);
    errorBox_->setObjectName(QStringLiteral("updateErrorBox"));
    errorBox_->setStyleSheet(QStringLiteral("#updateErrorBox { background: %1; border-radius: 10px; }")
                                 .arg(QColor(kErrorFill).name()));
    auto* errorColumn = new QVBoxLayout(errorBox_);
    errorColumn->setContentsMargins(14, 12, 14, 12);
    errorLabel_ = new QLabel(errorBox_);
    errorLabel_->setObjectName(QStringLiteral("updateErrorText"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(errorLabel_, 13, QFont::Normal, QColor(kErrorInk));
    errorColumn->addWidget(errorLabel_);
    column->addWidget(errorBox_);

    updateButton_ = new AppButton(QStringLiteral("Cập Nhật Ngay"), AppButton::Style::Primary, content);
    updateButton_->setObjectName(QStringLiteral("updateButton"));
    // While downloading, the button's icon slot shows the spinner at the current animation phase;
    // in every other state it shows the download glyph.
    updateButton_->setIconPainter(
        [this](QPainter& painter, const QRectF& area) {
            const QColor white = QColor::fromRgba(AppTheme::kOnPrimary);
            if (downloadState == DownloadState::Downloading)
                BusySpinner::paint(painter, area.adjusted(1, 1, -1, -1), white, spinPhase_);
            else
                IconFont::paint(painter, Glyph::kDownload, area, white);
        },
        20);
    // Each animation tick stores the phase and repaints only the button.
    connect(spin_, &QVariantAnimation::valueChanged, updateButton_, [this](const QVariant& value) {
        spinPhase_ = value.toReal();
        updateButton_->update();
    });
    // The task is not awaited; the download coroutine carries on by itself while the dialog stays
    // responsive.
    connect(updateButton_, &AppButton::clicked, this, [this] { startDownload(); });
    column->addWidget(updateButton_);

    laterButton_ = new AppButton(QStringLiteral("Để sau"), AppButton::Style::Text, content);
    laterButton_->setObjectName(QStringLiteral("laterButton"));
    laterButton_->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    connect(laterButton_, &AppButton::clicked, dialog_, &ModalDialog::reject);
    column->addWidget(laterButton_, 0, Qt::AlignHCenter);
}

void UpdateDialogState::sync()
{
    const bool downloading = downloadState == DownloadState::Downloading;
    const bool launching = downloadState == DownloadState::Launching;
    const bool error = downloadState == DownloadState::Error;
    header_->setLaunching(launching);
    progressArea_->setVisible(downloading || launching);
    // Clamped and rounded, so progress 0.4567 gives 456.7 + 0.5, truncated to 457, and values
    // outside 0 to 1 pin to the ends.
    progressBar_->setValue(int(std::clamp(progress, 0.0, 1.0) * 1000 + 0.5));
    statusLabel_->setText(statusText);
    errorBox_->setVisible(error);
    // In Error the status text is shown in the error box, while the progress area holding the
    // status label is hidden.
    errorLabel_->setText(error ? statusText : QString());
    updateButton_->setVisible(!launching);
    updateButton_->setText(error ? QStringLiteral("Thử lại") : QStringLiteral("Cập Nhật Ngay"));
    // Done before the button is disabled below, so the focus does not leave the dialog.
    if (downloading && updateButton_->hasFocus())
        dialog_->setFocus(Qt::OtherFocusReason); // keep the focus inside the dialog
    updateButton_->setEnabled(!downloading);
    if (downloading)
        spin_->start();
    else
        spin_->stop();
    updateButton_->update();
    // "Later" appears only for an optional update that has not started; once a download fails it
    // stays hidden and only a tap outside closes the dialog.
    laterButton_->setVisible(!dialog_->forceUpdate && downloadState == DownloadState::Idle);
    // Shrink the card at once when parts hide, rather than spread their room over the rest.
    content_->layout()->invalidate();
    content_->updateGeometry();
    dialog_->body()->layout()->activate();
}

bool UpdateDialogState::dialogShown() const
{
    return !dialog_->isHidden();
}

void UpdateDialogState::showProgress(qint64 received, qint64 total)
{
    // An unknown or zero total would divide by zero, so the bar keeps its last value; a received
    // count above the total is shown as the total, e.g. 12 of 10 MiB reads "10.0 / 10.0 MB".
    if (total < 1 || !dialogShown())
        return;
    const qint64 shown = std::min(received, total);
    setState([&] {
        progress = std::min(1.0, double(shown) / double(total));
        statusText = progressText(shown, total);
    });
}

void UpdateDialogState::fail(const QString& status)
{
    // A hidden dialog keeps its last state; the failure is not shown.
    if (!dialogShown())
        return;
    setState([&] {
        downloadState = DownloadState::Error;
        statusText = status;
    });
}

QCoro::Task<void> UpdateDialogState::startDownload()
{
    // Guards against a second download while one runs or the installer starts; from Error a new
    // attempt begins, so the button works as retry.
    if (downloadState == DownloadState::Downloading || downloadState == DownloadState::Launching)
        co_return;
    setState([this] {
        downloadState = DownloadState::Downloading;
        progress = 0;
        statusText = QStringLiteral("Đang chuẩn bị tải xuống...");
    });
    // After each await `this` may be destroyed with the dialog, so only this guarded pointer is
    // used past that point.
    const QPointer<UpdateDialogState> self(this);
    // The address, version and options are copied before the first await so the download does not
    // depend on the dialog surviving.
    const QString address = dialog_->downloadUrl;
    const QString version = dialog_->latestVersion;
    const UpdateDialog::Options options = options_;
    QString failure;
    try {
        // Chunks arriving after the state is gone are ignored.
        auto onChunk = [self](qint64 received, qint64 total) {
            if (self)
                self->showProgress(received, total);
        };
        const InstallerDownload::Result result =
            co_await InstallerDownload::fetch(address, version, onChunk, options.inactivityTimeout);
        // A nonzero failedStatus is shown in the message, and nothing is verified or started.
        if (result.failedStatus != 0) {
            if (self)
                self->fail(QStringLiteral("Lỗi kết nối (%1)").arg(result.failedStatus));
            co_return;
        }
        // A dialog closed meanwhile never starts what it fetched; the file stays where it is.
        if (!self || !self->dialogShown())
            co_return;
        try {
            // A verification failure is thrown; the catch below removes the file's whole folder
            // and rethrows it to the outer handlers, which turn it into the error message.
            co_await AuthenticodeVerifier::verify(result.file, options.trust);
        } catch (...) {
            // A refused file is of no use to anyone: it goes with its private folder.
            QDir(QFileInfo(result.file).absolutePath()).removeRecursively();
            throw;
        }
        // Checked again because the verification await may outlast the dialog.
        if (!self || !self->dialogShown())
            co_return;
        self->setState([&] {
            self->downloadState = DownloadState::Launching;
            self->progress = 1;
            self->statusText = QStringLiteral("Đang khởi chạy cài đặt...");
        });
        const QStringList silent{QStringLiteral("/SILENT")};
        co_await InstallerLauncher::instance().start(result.file, silent);
        // Reached only when the launcher's start completes; if start throws, the outer handlers
        // report it and the program keeps running.
        InstallerLauncher::instance().exitApplication();
        co_return;
    } catch (const AppException& error) {
        failure = QStringLiteral("Lỗi: ") + error.printed();
    } catch (const std::exception& error) {
        failure = QStringLiteral("Lỗi: ") + QString::fromUtf8(error.what());
    }
    // Reported only while the state exists, and fail() itself drops it when the dialog is hidden.
    if (self)
        self->fail(failure);
}

} // namespace velantis

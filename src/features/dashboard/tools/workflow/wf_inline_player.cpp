/*
 * Shows a muted, looping preview of video bytes held in memory. The constructor builds the player,
 * view and spinner, then starts initVideo(). initVideo() makes a temporary folder, writes the
 * bytes to a file there on a worker thread, and hands that file to the player. Until the player
 * signals loaded, paintEvent fills the loading box behind the spinner; the loaded handler then
 * sets ready_, shrinks the widget and shows the view. Errors are only written to the debug log.
 */
#include "features/dashboard/tools/workflow/wf_inline_player.h"

#include <QPainter>
#include <QPointer>

#include <functional>
#include <memory>

#include "core/generation/generation_support.h"
#include "core/library/local_folder.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_playback_folder.h"
#include "ui/busy_spinner.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

constexpr int kLoadingHeight = 180;
constexpr int kVideoHeight = 160;
constexpr int kRadius = 8;
constexpr int kSpinner = 20;
constexpr QRgb kLoadingFill = 0xFFF5F5F5;

void report(const QString& error)
{
    GenerationSupport::debug(QStringLiteral("InlineVideoPlayer error: ") + error);
}

} // namespace

WfInlinePlayer::WfInlinePlayer(QByteArray videoBytes, QWidget* parent)
    : QWidget(parent), videoBytes_(std::move(videoBytes)),
      player_(new MediaPlayer(this, MediaPlayer::Sound::Off)), view_(new MediaPlayerView(this)),
      spinner_(new BusySpinner(kSpinner, QColor::fromRgba(AppTheme::kPrimary), this))
{
    setObjectName(QStringLiteral("wfInlinePlayer"));
    setFixedHeight(kLoadingHeight);
    view_->setObjectName(QStringLiteral("wfInlineVideo"));
    view_->setFit(MediaPlayerView::Fit::Contain);
    view_->setCornerRadius(kRadius);
    view_->setControlsVisible(false);
    view_->setPlayer(player_);
    view_->hide();
    player_->setLooping(true);
    // Runs once the player has opened the file. The view takes the whole rect at its new height of
    // 160, and paintEvent stops filling because ready_ is now true.
    connect(player_, &MediaPlayer::loaded, this, [this] {
        ready_ = true;
        spinner_->hide();
        setFixedHeight(kVideoHeight);
        view_->setGeometry(rect());
        view_->show();
        update();
        emit readyChanged();
    });
    // The loading look stays.
    connect(player_, &MediaPlayer::errorOccurred, this, [](const QString& message) { report(message); });
    // The task is not awaited, so the constructor returns while the coroutine waits on the worker
    // thread.
    initVideo();
}

WfInlinePlayer::~WfInlinePlayer()
{
    // Released, not deleted with the widget: a playing player's teardown would hold the UI thread.
    // The folder goes once the player has gone and the writing has ended.
    player_->release();
}

QCoro::Task<void> WfInlinePlayer::initVideo()
{
    // The pointer is checked after the co_await, because the widget can be destroyed while the
    // worker writes. Without the check, the lines after it would touch a player_ that is gone.
    const QPointer<WfInlinePlayer> self(this);
    try {
        // Held by this task until the file is written, then by the player that plays it.
        const std::shared_ptr<WfPlaybackFolder> folder =
            WfPlaybackFolder::create(QStringLiteral("wf_preview_"));
        folder_ = folder->path();
        WfPlaybackFolder::keepWhile(player_, folder);
        const QString file = folder->file();
        // Captures the path and the bytes by value, so the worker never reads members of a widget
        // that may no longer exist.
        std::function<void()> write = [file, bytes = videoBytes_] { LocalFolder::write(file, bytes); };
        co_await WorkerThread::run(std::move(write));
        if (!self)
            co_return;
        player_->setFile(file);
        player_->play();
    } catch (...) {
        // A failure in making the folder, writing the file or starting playback is only logged.
        // ready_ stays false, so the loading box remains.
        report(describeFailure(std::current_exception()));
    }
}

// Keeps the view covering the widget and the spinner centred. For example, a 300-wide, 180-high
// widget with a spinner 20 wide and high puts the spinner at (140, 80).
void WfInlinePlayer::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void WfInlinePlayer::paintEvent(QPaintEvent*)
{
    // Once ready, the view covers the widget and nothing is painted here.
    if (ready_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kLoadingFill));
}

} // namespace velantis

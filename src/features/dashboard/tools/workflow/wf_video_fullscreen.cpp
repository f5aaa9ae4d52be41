/*
 * Shows a video full screen over a window. The bytes are written on a worker thread into a new
 * playback folder, and a MediaPlayer opens that file. Only once the player reports loaded is a
 * VideoDialog shown, with a VideoBox holding the player's view and a close button. The dialog fits
 * its box to the parent's size on every resize. Afterwards the task drops its folder reference,
 * releases the player and waits on the result from keepWhile before it returns an outcome. The
 * screen widget is checked again after each await, since it can go while the task is suspended.
 */
#include "features/dashboard/tools/workflow/wf_video_fullscreen.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/generation/generation_support.h"
#include "core/library/local_folder.h"
#include "features/dashboard/tools/workflow/wf_playback_folder.h"
#include "ui/async_result.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/modal_dialog.h"
#include "ui/round_icon_button.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

constexpr int kMaxWidth = 900;
constexpr int kMaxHeight = 600;
constexpr int kMargin = 24;
constexpr int kRadius = 16;
constexpr int kCloseInset = 8;
// A close glyph of 28 (the button's glyph is 0.55 of its diameter).
constexpr int kCloseDiameter = 51;

// The black box the video plays in, every child clipped to its rounded corners.
class VideoBox final : public QWidget {
public:
    // The view fills the whole box and the close button sits over its top-right corner; both are
    // placed in resizeEvent, not here.
    VideoBox(MediaPlayer* player, QWidget* parent)
        : QWidget(parent), view_(new MediaPlayerView(this)),
          close_(new RoundIconButton(Glyph::kClose, QColor(0, 0, 0, 138), kCloseDiameter, this))
    {
        view_->setObjectName(QStringLiteral("wfVideoView"));
        view_->setFit(MediaPlayerView::Fit::Contain);
        view_->setCornerRadius(kRadius);
        view_->setControlsVisible(true);
        view_->setPlayer(player);
        close_->setObjectName(QStringLiteral("wfVideoClose"));
        close_->setToolTip(QStringLiteral("Đóng"));
    }
    RoundIconButton* closeButton() const { return close_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        view_->setGeometry(rect());
        close_->move(width() - kCloseInset - close_->width(), kCloseInset);
        // Keeps the button above the view in stacking order, so the view never covers it.
        close_->raise();
        // The controls bar has square corners: the mask rounds them with the rest.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        // The mask is a polygon taken from the rounded rectangle, so its corners follow kRadius; a
        // widget mask also clips the children, which is how the controls bar gets rounded.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(shape, Qt::black);
    }

private:
    MediaPlayerView* view_;
    RoundIconButton* close_;
};

// No card: the box stands alone on a barrier of black at 87 %, 24 from the window's edges at least.
class VideoDialog final : public ModalDialog {
public:
    VideoDialog(QWidget* parent, MediaPlayer* player)
        : ModalDialog(parent), box_(new VideoBox(player, body()))
    {
        setObjectName(QStringLiteral("wfVideoDialog"));
        setCardPainted(false);
        setBarrierColor(QColor(0, 0, 0, 0xDD));
        // Clicking the close button closes the dialog as a rejection.
        connect(box_->closeButton(), &RoundIconButton::clicked, this, &ModalDialog::reject);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ModalDialog::resizeEvent(event);
        // Refitted after the base has handled the resize, so the box follows the new size.
        fit();
    }

private:
    void fit()
    {
        // Example: a 1000×500 parent leaves 952×452 of room, which is clamped to a 900×452 box; a
        // parent smaller than the margins still gets a box at least 1 wide and high. Without a
        // parent, the dialog's own size is used.
        const QSize room =
            (parentWidget() ? parentWidget()->size() : size()) - QSize(2 * kMargin, 2 * kMargin);
        const QSize box(std::clamp(room.width(), 1, kMaxWidth), std::clamp(room.height(), 1, kMaxHeight));
        body()->setFixedSize(box);
        box_->setGeometry(QRect(QPoint(0, 0), box));
    }

    VideoBox* box_;
};

// How the player's opening ended; each value is set by one of the three signals connected below.
enum class Opening { Open, Failed, ScreenGone };

} // namespace

QCoro::Task<WfVideoOutcome> showWfVideoFullscreen(QPointer<QWidget> screen, QByteArray bytes)
{
    if (!screen)
        co_return WfVideoOutcome::ScreenGone;
    std::shared_ptr<WfPlaybackFolder> folder;
    try {
        folder = WfPlaybackFolder::create(QStringLiteral("wf_video_"));
        // The file path and the bytes are moved into the lambda, so the worker thread reads
        // nothing from the task's frame.
        std::function<void()> write = [file = folder->file(), bytes = std::move(bytes)] {
            LocalFolder::write(file, bytes);
        };
        co_await WorkerThread::run(std::move(write));
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("Workflow video: ") +
                                 describeFailure(std::current_exception()));
        folder.reset();
        co_return screen ? WfVideoOutcome::Unplayable : WfVideoOutcome::ScreenGone;
    }
    // The screen can go while the write runs on the worker thread.
    if (!screen) {
        folder.reset();
        co_return WfVideoOutcome::ScreenGone;
    }

    // Owned by nobody but this task: it is released below on every path.
    auto* player = new MediaPlayer();
    // Awaited after player->release() below, so the task finishes only once this result comes in.
    const AsyncResult<bool> released = WfPlaybackFolder::keepWhile(player, folder);
    const AsyncResult<Opening> opening;
    // Each connection has the player as its context, so it goes when the player does. The screen's
    // destroyed signal covers a window that closes while the file is still opening.
    QObject::connect(player, &MediaPlayer::loaded, player, [opening] { opening.resolve(Opening::Open); });
    QObject::connect(player, &MediaPlayer::errorOccurred, player, [opening](const QString& message) {
        GenerationSupport::debug(QStringLiteral("Workflow video: ") + message);
        opening.resolve(Opening::Failed);
    });
    QObject::connect(screen, &QObject::destroyed, player,
                     [opening] { opening.resolve(Opening::ScreenGone); });
    player->setFile(folder->file());
    player->play();
    Opening opened = co_await opening;
    // The screen may go between loaded and this resumption, so an Open result is checked again.
    if (opened == Opening::Open && !screen)
        opened = Opening::ScreenGone;
    if (opened == Opening::Open)
        co_await ModalDialog::answer(new VideoDialog(screen, player));

    // The folder goes once the player that plays from it has gone.
    folder.reset();
    player->release();
    co_await released;
    // Open becomes Closed because the dialog was shown and answered; ScreenGone falls through to
    // the final return.
    switch (opened) {
    case Opening::Open:
        co_return WfVideoOutcome::Closed;
    case Opening::Failed:
        co_return WfVideoOutcome::Unplayable;
    case Opening::ScreenGone:
        break;
    }
    co_return WfVideoOutcome::ScreenGone;
}

} // namespace velantis

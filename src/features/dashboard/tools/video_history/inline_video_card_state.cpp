#include "features/dashboard/tools/video_history/inline_video_card_state.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

#include "core/generation/generation_support.h"
#include "core/library/video_storage_service.h"
#include "features/video_preview/video_preview_screen.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/media_player.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {
// A card gets its player only once it has stayed built this long: cards scrolled past make none.
constexpr int kDwellMs = 250;
// Players start at least this far apart, so that a whole screen of cards does not start in one turn.
constexpr int kStartSpacingMs = 10;

// Every state alive: a deleted video's file is let go by every player that shows it.
QList<InlineVideoCardState*>& liveStates()
{
    static QList<InlineVideoCardState*> states;
    return states;
}

} // namespace

InlineVideoCardState::InlineVideoCardState(QVariantMap video, int index, std::function<void()> onDeleted,
                                           QWidget* card)
    : QObject(card), card_(card), video_(std::move(video)), index_(index), onDeleted_(std::move(onDeleted))
{
    liveStates().append(this);
    dwell_.setSingleShot(true);
    connect(&dwell_, &QTimer::timeout, this, &InlineVideoCardState::startWhenDue);
    dwell_.start(kDwellMs);
}

InlineVideoCardState::~InlineVideoCardState()
{
    liveStates().removeOne(this);
    // Its card is going too: nobody is told.
    if (player_)
        std::exchange(player_, nullptr)->release();
}

void InlineVideoCardState::bind(QVariantMap video, int index, std::function<void()> onDeleted)
{
    ++binding_;
    releasePlayer();
    video_ = std::move(video);
    index_ = index;
    onDeleted_ = std::move(onDeleted);
    isPlaying = false;
    isMuted = true;
    resumeOnShow_ = false;
    startOnShow_ = false;
    emit changed();
    dwell_.start(kDwellMs);
}

QString InlineVideoCardState::videoId() const
{
    return video_.value(QStringLiteral("video_id")).toString();
}

void InlineVideoCardState::startWhenDue()
{
    if (outOfSight()) {
        startOnShow_ = true;
        return;
    }
    static QElapsedTimer lastStart;
    if (lastStart.isValid() && lastStart.elapsed() < kStartSpacingMs) {
        dwell_.start(int(kStartSpacingMs - lastStart.elapsed()));
        return;
    }
    lastStart.start();
    autoPlay();
}

QCoro::Task<void> InlineVideoCardState::autoPlay()
{
    const QPointer<InlineVideoCardState> self(this);
    const quint64 binding = binding_;
    const std::optional<QString> path = co_await VideoStorageService::instance().getVideoPath(videoId());
    if (!self || binding != binding_ || !path)
        co_return;
    auto* player = new MediaPlayer(this, MediaPlayer::Sound::Off);
    player->setVolume(0);
    player->setLooping(true);
    connect(player, &MediaPlayer::playingChanged, this, [this](bool playing) {
        isPlaying = playing;
        emit changed();
    });
    // A file the player cannot open leaves the thumbnail.
    connect(player, &MediaPlayer::errorOccurred, this, [this](const QString& message) {
        GenerationSupport::debug(QStringLiteral("Video card: ") + message);
        releasePlayer();
        isPlaying = false;
        emit changed();
    });
    player_ = player;
    emit playerChanged();
    player->setFile(*path);
    // Out of sight since the path was looked up: it plays once the card is in sight.
    resumeOnShow_ = outOfSight();
    if (!outOfSight())
        player->play();
    isPlaying = !outOfSight();
    isMuted = true;
    emit changed();
}

void InlineVideoCardState::releasePlayer()
{
    if (!player_)
        return;
    MediaPlayer* player = std::exchange(player_, nullptr);
    emit playerChanged();
    // Released, not deleted: this may run inside one of the player's own signals, and a playing
    // player's teardown would block the UI thread.
    player->release();
}

void InlineVideoCardState::releasePlayersOf(const QString& videoId)
{
    // Copied: a state told of its change may take another with it.
    const QList<InlineVideoCardState*> states = liveStates();
    for (InlineVideoCardState* state : states) {
        if (!liveStates().contains(state) || state->videoId() != videoId)
            continue;
        state->releasePlayer();
        state->isPlaying = false;
        emit state->changed();
    }
}

void InlineVideoCardState::togglePlay()
{
    if (player_)
        player_->togglePlayPause();
}

void InlineVideoCardState::toggleMute()
{
    if (!player_)
        return;
    isMuted = !isMuted;
    emit changed();
    player_->setVolume(isMuted ? 0 : 100);
}

QCoro::Task<void> InlineVideoCardState::openFullScreen()
{
    const QPointer<InlineVideoCardState> self(this);
    const quint64 binding = binding_;
    const QString id = videoId();
    const QString description = video_.value(QStringLiteral("clothing_vi")).toString();
    const std::optional<QString> path = co_await VideoStorageService::instance().getVideoPath(id);
    if (!self || binding != binding_ || !path)
        co_return;
    if (player_)
        player_->pause();
    co_await VideoPreviewScreen::push(card_, *path, id, description);
}

QCoro::Task<void> InlineVideoCardState::confirmDelete()
{
    // The dialog asks about the video shown as it opens: that one is deleted on yes, whatever the card
    // shows by then, and its binding's callback is told.
    const QPointer<QWidget> card(card_);
    const QString id = videoId();
    const std::function<void()> deleted = onDeleted_;
    const ConfirmDialog::Texts texts{QStringLiteral("Xóa video"),
                                     QStringLiteral("Bạn có chắc muốn xóa video này không?"),
                                     QStringLiteral("Hủy"), QStringLiteral("Xóa")};
    auto* dialog = new ConfirmDialog(card_, texts);
    dialog->setObjectName(QStringLiteral("deleteVideoDialog"));
    dialog->confirmButton()->setFillColor(QColor::fromRgba(kDeleteRed));
    dialog->cancelButton()->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    const QVariant answer = co_await ModalDialog::answer(dialog);
    if (answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    std::optional<QString> failure;
    try {
        releasePlayersOf(id);
        co_await VideoStorageService::instance().deleteVideo(id);
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    if (failure) {
        if (card)
            SnackBar::open(card, QStringLiteral("Lỗi xóa: ") + *failure, SnackBar::Kind::Red);
        co_return;
    }
    if (deleted)
        deleted();
}

void InlineVideoCardState::leaveRange()
{
    dwell_.stop();
    releasePlayer();
    isPlaying = false;
    emit changed();
}

void InlineVideoCardState::setHidden(bool hidden)
{
    setOutOfSight(hidden, held_);
}

void InlineVideoCardState::setHeld(bool held)
{
    setOutOfSight(hidden_, held);
}

void InlineVideoCardState::setOutOfSight(bool hidden, bool held)
{
    const bool wasOutOfSight = outOfSight();
    hidden_ = hidden;
    held_ = held;
    if (!wasOutOfSight && outOfSight()) {
        // isPlaying is set as the player starts, before the player reports that it plays.
        if (player_ && (isPlaying || player_->isPlaying())) {
            resumeOnShow_ = true;
            player_->pause();
        }
    } else if (wasOutOfSight && !outOfSight()) {
        if (std::exchange(resumeOnShow_, false) && player_)
            player_->play();
        if (std::exchange(startOnShow_, false))
            dwell_.start(kDwellMs);
    }
}

} // namespace velantis

/*
 * Builds and drives the video preview page. initState makes the player and its view, wires the
 * player's signals to the state flags, builds the widgets and starts playback. sync then maps the
 * flags onto the widgets: the loading view or the video, the play disc, the mute icon, the
 * description card, and the busy looks of the download and share buttons. The tap area keeps the
 * play disc and mute chip on the picture itself. Saving and sharing are coroutines that hold a
 * guard pointer to the state, so a page closed meanwhile gets no updates and no snack bars.
 */
#include "features/video_preview/video_preview_screen_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/generation/generation_support.h"
#include "core/theme/app_theme.h"
#include "features/video_preview/video_preview_screen.h"
#include "platform/app_exception.h"
#include "platform/file_share.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/elided_label.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/navigator.h"
#include "ui/save_copy.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// The video's area: a tap on the picture toggles play and pause.
class TapArea final : public QWidget {
public:
    TapArea(MediaPlayerView* view, std::function<void()> onTap) : view_(view), onTap_(std::move(onTap)) {}

protected:
    // The view fills the whole area, but the overlays are placed against the picture's own
    // rectangle, which can be smaller than the area. This runs on every resize, so the overlays
    // follow the picture.
    void resizeEvent(QResizeEvent*) override
    {
        view_->setGeometry(rect());
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget != view_)
                placeOverlay(widget);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release on the picture counts; a click beside the picture does
        // nothing.
        if (event->button() == Qt::LeftButton && view_->videoArea().contains(event->position().toPoint()))
            onTap_();
    }

private:
    void placeOverlay(QWidget* widget)
    {
        const QRect video = view_->videoArea();
        // Overlays are matched by object name, and any other child keeps its geometry. The disc is
        // 72 px and centred, because its top-left is the picture's centre minus 36 on each axis.
        // The chip is 40 px and sits 12 px in from the picture's bottom-right corner.
        if (widget->objectName() == QLatin1String("playDisc"))
            widget->setGeometry(QRect(video.center() - QPoint(36, 36), QSize(72, 72)));
        else if (widget->objectName() == QLatin1String("muteChip"))
            widget->setGeometry(QRect(video.right() - 12 - 40, video.bottom() - 12 - 40, 40, 40));
    }

    MediaPlayerView* view_;
    std::function<void()> onTap_;
};

// The play symbol on a dark disc at half opacity.
class PlayDisc final : public QWidget {
public:
    explicit PlayDisc(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("playDisc"));
        // Clicks pass through the disc to the tap area beneath, so a tap on the disc still toggles
        // play.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 128));
        painter.drawEllipse(QRectF(rect()));
        // The glyph is inset 14 px on each side, so in the 72 px disc it fills 44 px.
        IconFont::paint(painter, Glyph::kPlayArrow, QRectF(rect()).adjusted(14, 14, -14, -14), Qt::white);
    }
};

QToolButton* iconButton(char16_t glyph, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(IconFont::icon(glyph, QColor::fromRgba(AppTheme::kText), 24));
    button->setIconSize(QSize(24, 24));
    // The 24 px icon sits in a fixed 40 px square.
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

VideoPreviewScreenState::VideoPreviewScreenState(VideoPreviewScreen* screen)
    : ScreenState(screen), screen_(screen)
{
}

void VideoPreviewScreenState::initState()
{
    // The player has this state as its parent. The view has no parent yet; build moves it into the
    // tap area.
    player = new MediaPlayer(this);
    videoController = new MediaPlayerView;
    videoController->setPlayer(player);
    videoController->setControlsVisible(true);
    videoController->setFit(MediaPlayerView::Fit::Contain);
    // The connections have this state as context: nothing reaches it once the page has gone.
    connect(player, &MediaPlayer::playingChanged, this,
            [this](bool playing) { setState([&] { isPlaying = playing; }); });
    connect(player, &MediaPlayer::endOfMedia, this, [this] { setState([&] { isPlaying = false; }); });
    connect(player, &MediaPlayer::loaded, this, [this] { setState([&] { isInitialized = true; }); });
    // A playback error leaves the page open and shows a red snack bar with the error's printed
    // text.
    connect(player, &MediaPlayer::errorOccurred, this, [this](const QString& message) {
        showFailure(QStringLiteral("Lỗi phát video: ") + AppException(message).printed());
    });
    // The widgets are built before the file is opened, so player events already find them in
    // place.
    build();
    initializeVideo();
}

void VideoPreviewScreenState::initializeVideo()
{
    // With looping off, endOfMedia arrives after one play. It clears isPlaying, and the play disc
    // comes back.
    player->setLooping(false);
    player->setFile(screen_->videoPath);
    player->play();
}

void VideoPreviewScreenState::build()
{
    auto* page = new QVBoxLayout(screen_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* topBar = new QWidget(screen_);
    topBar->setObjectName(QStringLiteral("previewTopBar"));
    auto* bar = new QHBoxLayout(topBar);
    bar->setContentsMargins(12, 8, 12, 8);
    back_ = iconButton(Glyph::kArrowBack, QStringLiteral("previewBack"), QStringLiteral("Quay lại"), topBar);
    auto* title = new QLabel(QStringLiteral("Video Thời Trang"), topBar);
    title->setObjectName(QStringLiteral("previewTitle"));
    TextStyles::apply(title, 18, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    share_ = iconButton(Glyph::kShare, QStringLiteral("previewShare"), QStringLiteral("Chia sẻ"), topBar);
    bar->addWidget(back_);
    bar->addSpacing(4);
    bar->addWidget(title, 1);
    bar->addWidget(share_);
    connect(back_, &QToolButton::clicked, this, &VideoPreviewScreenState::close);
    connect(share_, &QToolButton::clicked, this, [this] { shareVideo(); });

    // The stack holds the loading view at index 0 and the tap area at index 1. sync chooses
    // between them from isInitialized, which the player's loaded signal sets.
    playerArea_ = new QStackedWidget(screen_);
    playerArea_->setObjectName(QStringLiteral("previewPlayerArea"));
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("previewLoading"));
    // A widget paints its palette's Window colour only when auto-fill is on; together these give
    // the loading view its black backdrop.
    loading->setAutoFillBackground(true);
    QPalette dark = loading->palette();
    dark.setColor(QPalette::Window, Qt::black);
    loading->setPalette(dark);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusySpinner(36, QColor::fromRgba(AppTheme::kPrimary)), 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(QStringLiteral("Đang tải video..."));
    TextStyles::apply(loadingText, 14, QFont::Normal, QColor(255, 255, 255, 200));
    loadingLayout->addSpacing(12);
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    playerArea_->addWidget(loading);

    auto* surface = new TapArea(videoController, [this] { togglePlay(); });
    surface->setObjectName(QStringLiteral("previewSurface"));
    // The view becomes a child of the tap area, whose resizeEvent then keeps it at full size.
    videoController->setParent(surface);
    videoController->setObjectName(QStringLiteral("previewVideo"));
    playDisc_ = new PlayDisc(surface);
    muteChip_ = new QToolButton(surface);
    muteChip_->setObjectName(QStringLiteral("muteChip"));
    muteChip_->setCursor(Qt::PointingHandCursor);
    muteChip_->setIconSize(QSize(22, 22));
    muteChip_->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0,0,0,140); border: none; border-radius: 20px; }"));
    // Unlike the disc, the chip is a button that takes its own clicks.
    connect(muteChip_, &QToolButton::clicked, this, &VideoPreviewScreenState::toggleMute);
    playerArea_->addWidget(surface);

    descriptionCard_ = new QFrame(screen_);
    descriptionCard_->setObjectName(QStringLiteral("previewDescriptionCard"));
    descriptionCard_->setProperty(AppTheme::kRoleProperty, QString::fromLatin1(AppTheme::kCardRole));
    auto* card = new QHBoxLayout(descriptionCard_);
    card->setContentsMargins(16, 14, 16, 14);
    card->setSpacing(12);
    auto* sparkle = new QLabel(descriptionCard_);
    sparkle->setPixmap(
        IconFont::icon(Glyph::kAutoAwesome, QColor::fromRgba(AppTheme::kPrimary), 22).pixmap(22, 22));
    description_ = new ElidedLabel(3, descriptionCard_);
    description_->setObjectName(QStringLiteral("previewDescription"));
    description_->setText(screen_->clothingDescription);
    TextStyles::apply(description_, 14, QFont::Normal, QColor::fromRgba(AppTheme::kText));
    description_->setColor(QColor::fromRgba(AppTheme::kText));
    card->addWidget(sparkle, 0, Qt::AlignTop);
    card->addWidget(description_, 1);

    download_ = new AppButton(QStringLiteral("Tải về"), AppButton::Style::Primary, screen_);
    download_->setObjectName(QStringLiteral("previewDownload"));
    // The same animation drives the spinner painter that sync sets on the button. Each step
    // repaints the button, so the spinner turns.
    savingTurn_ = BusySpinner::makeTurn(this);
    connect(savingTurn_, &QVariantAnimation::valueChanged, download_, [this] { download_->update(); });
    connect(download_, &AppButton::clicked, this, [this] { downloadVideo(); });
    new_ = new AppButton(QStringLiteral("Tạo Mới"), AppButton::Style::Outlined, screen_);
    new_->setObjectName(QStringLiteral("previewNew"));
    new_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kAdd, area, QColor::fromRgba(AppTheme::kText));
        },
        20);
    // The second button closes the page just as the back button does.
    connect(new_, &AppButton::clicked, this, &VideoPreviewScreenState::close);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(download_, 1);
    buttons->addWidget(new_, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 20);
    body->setSpacing(14);
    body->addWidget(playerArea_, 1);
    body->addWidget(descriptionCard_);
    body->addLayout(buttons);
    page->addWidget(topBar);
    page->addLayout(body, 1);
    // A first sync gives the widgets their starting look before any player event arrives.
    sync();
}

void VideoPreviewScreenState::sync()
{
    // The spinner page shows until the player reports that the video has loaded.
    playerArea_->setCurrentIndex(isInitialized ? 1 : 0);
    // The disc shows whenever nothing is playing: before the start, after a pause and after the
    // end.
    playDisc_->setVisible(!isPlaying);
    muteChip_->setIcon(IconFont::icon(isMuted ? Glyph::kVolumeOff : Glyph::kVolumeUp, Qt::white, 22));
    muteChip_->setToolTip(isMuted ? QStringLiteral("Bật tiếng") : QStringLiteral("Tắt tiếng"));
    // An empty description hides the whole card.
    descriptionCard_->setVisible(!screen_->clothingDescription.isEmpty());
    download_->setText(isSaving ? QStringLiteral("Đang lưu...") : QStringLiteral("Tải về"));
    download_->setEnabled(!isSaving);
    share_->setEnabled(!isSharing);
    // While saving, the download button is disabled, relabelled and shows a 16 px spinner. The
    // spinner's painter captures the animation, not the state. Otherwise the animation stops and
    // the 20 px download glyph returns.
    if (isSaving) {
        savingTurn_->start();
        download_->setIconPainter(
            [turn = savingTurn_](QPainter& painter, const QRectF& area) {
                BusySpinner::paint(painter, area, Qt::white, turn->currentValue().toReal());
            },
            16);
    } else {
        savingTurn_->stop();
        download_->setIconPainter(
            [](QPainter& painter, const QRectF& area) {
                IconFont::paint(painter, Glyph::kFileDownload, area, Qt::white);
            },
            20);
    }
}

QWidget* VideoPreviewScreenState::loadingView() const
{
    // Index 0 of the stack, as added in build.
    return playerArea_->widget(0);
}

void VideoPreviewScreenState::togglePlay()
{
    player->togglePlayPause();
}

void VideoPreviewScreenState::toggleMute()
{
    setState([&] { isMuted = !isMuted; });
    // The volume follows the flag that was just flipped: 0 when muted, 100 otherwise.
    player->setVolume(isMuted ? 0 : 100);
}

void VideoPreviewScreenState::close()
{
    // Without a navigator the page stays open.
    if (Navigator* navigator = Navigator::of(screen_))
        navigator->pop(screen_);
}

void VideoPreviewScreenState::showFailure(const QString& text)
{
    SnackBar::open(screen_, text, SnackBar::Kind::Red);
}

QCoro::Task<void> VideoPreviewScreenState::downloadVideo()
{
    // Both flags are checked, because isSaving turns on only after a path has been chosen.
    if (isSaving || saveRunning_)
        co_return;
    // The coroutine can resume after the page is gone. self then reads null, and nothing below
    // touches the state.
    const QPointer<VideoPreviewScreenState> self(this);
    // The saving state starts only once a path is chosen: a cancelled dialog changes nothing.
    saveRunning_ = true;
    // This is handed to SaveCopy, which decides when it runs. It checks self itself because it may
    // run after the state is destroyed.
    std::function<void()> writing = [self] {
        if (self)
            self->setState([&] { self->isSaving = true; });
    };
    std::optional<QString> saved;
    std::optional<QString> failure;
    try {
        const FileDialogs::Filter filter{QStringLiteral("Video"), {QStringLiteral("mp4")}};
        saved = co_await SaveCopy::fromFile(screen_, QStringLiteral("Chọn nơi lưu video"),
                                            QStringLiteral("velantis_") + screen_->videoId +
                                                QStringLiteral(".mp4"),
                                            filter, screen_->videoPath, std::move(writing));
    } catch (...) {
        // The failure is only described here. It is shown after the liveness check, because
        // showing it needs screen_.
        failure = describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    saveRunning_ = false;
    // A cancelled dialog leaves both saved and failure empty, so nothing is shown. isSaving is
    // cleared in every case.
    if (failure)
        showFailure(QStringLiteral("Lỗi lưu video: ") + *failure);
    else if (saved)
        SnackBar::open(screen_, QStringLiteral("Video đã lưu: ") + *saved, SnackBar::Kind::Green);
    setState([&] { isSaving = false; });
}

QCoro::Task<void> VideoPreviewScreenState::shareVideo()
{
    // A press while a share is being handed over starts nothing.
    if (isSharing)
        co_return;
    const QPointer<VideoPreviewScreenState> self(this);
    setState([&] { isSharing = true; });
    // The share completes once the file is taken (or counted so); a helper that fails after that is
    // told here, while the page is shown.
    FileShare::Later later = [self](FileShare::LaterOutcome outcome) {
        // The helper may report after the page has closed; self keeps that report from reaching a
        // destroyed state.
        if (self)
            self->showShareOutcome(outcome);
    };
    // Handed is only the starting value. It is replaced by the awaited outcome, or by the
    // exception when shareFile throws, which showShareOutcome then reports the same way as a late
    // failure.
    FileShare::LaterOutcome outcome = FileShare::Outcome::Handed;
    try {
        outcome = co_await FileShare::instance().shareFile(screen_->videoPath, QString::fromUtf8(kShareText),
                                                           std::move(later));
    } catch (...) {
        outcome = std::current_exception();
    }
    if (!self)
        co_return;
    // The button is enabled again only while the page lives. The outcome is then shown through the
    // same path the late callback uses.
    setState([&] { isSharing = false; });
    showShareOutcome(outcome);
}

void VideoPreviewScreenState::showShareOutcome(const FileShare::LaterOutcome& outcome)
{
    // An exception gives a red snack bar and FolderOpened a green one. Handed, or any other
    // outcome, shows nothing.
    if (const auto* failure = std::get_if<std::exception_ptr>(&outcome))
        showFailure(QStringLiteral("Lỗi chia sẻ: ") + describeFailure(*failure));
    else if (std::get<FileShare::Outcome>(outcome) == FileShare::Outcome::FolderOpened)
        SnackBar::open(screen_, QStringLiteral("Đã mở thư mục chứa video"), SnackBar::Kind::Green);
}

} // namespace velantis

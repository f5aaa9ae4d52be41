/*
 * Lays out a black row with a play/pause button, a stretching position slider and a time label,
 * and binds it to at most one MediaPlayer at a time. setPlayer() drops every connection to the old
 * player and connects the new one's signals to the show* slots. It then pulls the player's current
 * state at once, so the bar doesn't wait for the next signal. Slider moves by the user seek the
 * player, and player updates move the slider only while the user isn't holding it. When the player
 * is destroyed, the bar goes back to the empty state.
 */
#include "ui/media_controls_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

#include "core/theme/app_theme.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_player.h"
#include "ui/text_styles.h"

#include <algorithm>
#include <limits>

namespace velantis {
namespace {

// Painted in paintEvent rather than through the style sheet, so the bar is always filled opaque
// black.
constexpr QRgb kBackground = 0xFF000000;
constexpr int kIconSize = 24;

// Local to the bar so that the application's style sheet does not turn it light.
QString barStyle()
{
    // %1 is the primary colour, used for both the filled part of the groove and the handle; a
    // disabled slider turns both grey.
    return QStringLiteral(R"(
QToolButton { border: none; background: transparent; padding: 0px; }
QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 70); border-radius: 2px; }
QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -4px 0px; border-radius: 6px; background: %1; }
QSlider::handle:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: #707070; }
)")
        .arg(Colors::styleColor(AppTheme::kPrimary));
}

} // namespace

MediaControlsBar::MediaControlsBar(QWidget* parent)
    : QWidget(parent), playPause_(new QToolButton(this)), slider_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this))
{
    setFixedHeight(kHeight);
    setStyleSheet(barStyle());
    playPause_->setObjectName(QStringLiteral("playPauseButton"));
    playPause_->setIconSize(QSize(kIconSize, kIconSize));
    // 8 pixels of slack around the 24-pixel icon give a 32×32 target.
    playPause_->setFixedSize(kIconSize + 8, kIconSize + 8);
    playPause_->setCursor(Qt::PointingHandCursor);
    slider_->setObjectName(QStringLiteral("positionSlider"));
    // An empty 0..0 range keeps the handle at the start until a duration arrives.
    slider_->setRange(0, 0);
    time_->setObjectName(QStringLiteral("timeLabel"));
    TextStyles::apply(time_, 12, 500, Qt::white);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(playPause_);
    row->addWidget(slider_, 1);
    row->addWidget(time_);

    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (player_)
            player_->togglePlayPause();
    });
    // Moves of the user only: positions from the player are set with setValue, which triggers no action.
    connect(slider_, &QSlider::actionTriggered, this, [this] {
        if (player_)
            player_->setPosition(slider_->sliderPosition());
    });
    // Starts in the state without a player: controls disabled, play icon, "0:00 / 0:00".
    setPlayer(nullptr);
}

void MediaControlsBar::setPlayer(MediaPlayer* player)
{
    // Disconnecting everything from the old player to this bar also drops its destroyed lambda, so
    // a replaced player no longer resets the bar when it dies.
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    const bool present = player != nullptr;
    playPause_->setEnabled(present);
    slider_->setEnabled(present);
    if (present) {
        connect(player, &MediaPlayer::playingChanged, this, &MediaControlsBar::showPlaying);
        connect(player, &MediaPlayer::positionChanged, this, &MediaControlsBar::showPosition);
        connect(player, &MediaPlayer::durationChanged, this, &MediaControlsBar::showDuration);
        // loaded carries the duration, so it reuses showDuration.
        connect(player, &MediaPlayer::loaded, this, &MediaControlsBar::showDuration);
        connect(player, &QObject::destroyed, this, [this] { setPlayer(nullptr); });
    }
    // Pulls the current state at once. The duration comes before the position so that the slider
    // value isn't clamped against the old range.
    showPlaying(present && player->isPlaying());
    showDuration(present ? player->duration() : 0);
    showPosition(present ? player->position() : 0);
}

QString MediaControlsBar::formatTime(qint64 milliseconds)
{
    // 125999 ms → 125 s → "2:05": fractions of a second are dropped, and minutes don't roll over
    // into hours, so 3725000 gives "62:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void MediaControlsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kBackground));
}

void MediaControlsBar::showPlaying(bool playing)
{
    playPause_->setIcon(IconFont::icon(playing ? Glyph::kPause : Glyph::kPlayArrow, Qt::white, kIconSize));
}

void MediaControlsBar::showPosition(qint64 position)
{
    position_ = position;
    // While the user holds the handle, player positions don't fight the drag; the label still
    // updates.
    if (!slider_->isSliderDown())
        slider_->setValue(int(std::min<qint64>(position, slider_->maximum())));
    updateTime();
}

void MediaControlsBar::showDuration(qint64 duration)
{
    // Negative durations count as 0, and lengths past the int maximum in milliseconds (about 24.8
    // days) are clamped to fit the slider's int range.
    duration_ = std::max<qint64>(0, duration);
    slider_->setRange(0, int(std::min<qint64>(duration_, std::numeric_limits<int>::max())));
    updateTime();
}

void MediaControlsBar::updateTime()
{
    time_->setText(formatTime(position_) + QStringLiteral(" / ") + formatTime(duration_));
}

} // namespace velantis

#include "ui/media_player_view.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icon_font.h"
#include "ui/media_controls_bar.h"
#include "ui/media_player.h"

#include <algorithm>
#include <cmath>

namespace velantis {
namespace {

constexpr QRgb kBackground = 0xFF000000;
constexpr QRgb kPlaceholderIcon = 0xFF5A5A5A;

} // namespace

MediaPlayerView::MediaPlayerView(QWidget* parent) : QWidget(parent), controls_(new MediaControlsBar(this))
{
    controls_->hide();
}

void MediaPlayerView::setPlayer(MediaPlayer* player)
{
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    if (player) {
        connect(player, &MediaPlayer::frameChanged, this, [this] { update(videoArea()); });
        connect(player, &QObject::destroyed, this, [this] { update(); });
    }
    controls_->setPlayer(player);
    askFrameSize();
    update();
}

void MediaPlayerView::askFrameSize()
{
    if (player_)
        player_->setFrameSize(videoArea().size() * devicePixelRatioF(),
                              fit_ == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
}

void MediaPlayerView::setControlsVisible(bool visible)
{
    controlsVisible_ = visible;
    controls_->setVisible(visible);
    placeControls();
    askFrameSize();
    update();
}

void MediaPlayerView::setFit(Fit fit)
{
    fit_ = fit;
    askFrameSize();
    update();
}

void MediaPlayerView::setCornerRadius(int radius)
{
    cornerRadius_ = std::max(0, radius);
    update();
}

QRect MediaPlayerView::videoArea() const
{
    QRect area = rect();
    if (controlsVisible_)
        area.setBottom(area.bottom() - MediaControlsBar::kHeight);
    return area;
}

void MediaPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    }
    const QRect area = videoArea();
    painter.fillRect(rect(), QColor::fromRgba(kBackground));
    const QImage frame = player_ ? player_->frameImage() : QImage();
    if (frame.isNull()) {
        const int side = std::min(40, std::min(area.width(), area.height()) / 3);
        QRectF icon(0, 0, side, side);
        icon.moveCenter(QRectF(area).center());
        IconFont::paint(painter, IconFont::kVideocam, icon, QColor::fromRgba(kPlaceholderIcon));
        return;
    }
    const QSizeF target = QSizeF(frame.size())
                              .scaled(QSizeF(area.size()), fit_ == Fit::Cover ? Qt::KeepAspectRatioByExpanding
                                                                              : Qt::KeepAspectRatio);
    QRectF picture(QPointF(), target);
    picture.moveCenter(QRectF(area).center());
    painter.setClipRect(area, Qt::IntersectClip);
    const qreal ratio = devicePixelRatioF();
    const QSizeF pixels = target * ratio;
    if (std::abs(pixels.width() - frame.width()) < 1.5 && std::abs(pixels.height() - frame.height()) < 1.5) {
        // A picture made at the size shown: a plain copy, without the scaling filter's work.
        QImage shown = frame;
        shown.setDevicePixelRatio(ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(picture.topLeft(), shown);
        return;
    }
    painter.drawImage(picture, frame);
}

void MediaPlayerView::resizeEvent(QResizeEvent*)
{
    placeControls();
    askFrameSize();
}

void MediaPlayerView::placeControls()
{
    controls_->setGeometry(0, height() - MediaControlsBar::kHeight, width(), MediaControlsBar::kHeight);
}

} // namespace velantis

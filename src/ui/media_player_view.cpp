#include "ui/media_player_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "ui/glyphs.h"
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

MediaPlayerView::MediaPlayerView(QWidget* parent) : QWidget(parent)
{
}

void MediaPlayerView::setPlayer(MediaPlayer* player)
{
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    if (player) {
        connect(player, &MediaPlayer::frameChanged, this, &MediaPlayerView::frameChanged);
        connect(player, &QObject::destroyed, this, [this] { update(); });
    }
    if (controls_)
        controls_->setPlayer(player);
    askFrameSize();
    update();
}

QRect MediaPlayerView::pictureRect(const QSize& frame) const
{
    const QRect area = videoArea();
    if (frame.isEmpty())
        return area;
    const QSizeF target = QSizeF(frame).scaled(
        QSizeF(area.size()), fit_ == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF picture(QPointF(), target);
    picture.moveCenter(QRectF(area).center());
    return picture.toAlignedRect() & area;
}

void MediaPlayerView::frameChanged()
{
    // A new frame of the size of the last one changes only the picture: the black around it (and
    // whatever lies over the view there) is not painted again.
    const QSize frame = player_ ? player_->frameImage().size() : QSize();
    if (frame.isEmpty() || frame != shownFrame_) {
        shownFrame_ = frame;
        update(videoArea());
        return;
    }
    update(pictureRect(frame));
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
    // Made when first shown: a view without controls (a history card) never needs them.
    if (visible && !controls_) {
        controls_ = new MediaControlsBar(this);
        controls_->setPlayer(player_);
    }
    if (controls_)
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

void MediaPlayerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = videoArea();
    const QImage frame = player_ ? player_->frameImage() : QImage();
    const QRect exposed = event->rect();
    // The rounded clip costs more than the rest together: only where a corner is painted.
    const int r = cornerRadius_;
    const QRect inner = rect().adjusted(r, r, -r, -r);
    const bool touchesCorner = r > 0 &&
                               !(exposed.left() >= inner.left() && exposed.right() <= inner.right()) &&
                               !(exposed.top() >= inner.top() && exposed.bottom() <= inner.bottom());
    if (touchesCorner) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), r, r);
        painter.setClipPath(clip);
    }
    if (frame.isNull()) {
        painter.fillRect(rect(), QColor::fromRgba(kBackground));
        const int side = std::min(40, std::min(area.width(), area.height()) / 3);
        QRect icon(0, 0, side, side);
        icon.moveCenter(area.center());
        // Drawn once for all views of a size (IconFont::icon), not laid out as text each time.
        IconFont::icon(Glyph::kVideocam, QColor::fromRgba(kPlaceholderIcon), side).paint(&painter, icon);
        return;
    }
    const QSizeF target = QSizeF(frame.size())
                              .scaled(QSizeF(area.size()), fit_ == Fit::Cover ? Qt::KeepAspectRatioByExpanding
                                                                              : Qt::KeepAspectRatio);
    QRectF picture(QPointF(), target);
    picture.moveCenter(QRectF(area).center());
    // Black only where the picture does not wholly cover a pixel of what is painted.
    const QRect covered(QPoint(int(std::ceil(picture.left())), int(std::ceil(picture.top()))),
                        QPoint(int(std::floor(picture.right())) - 1, int(std::floor(picture.bottom())) - 1));
    for (const QRect& part : QRegion(exposed).subtracted(QRegion(covered & area)))
        painter.fillRect(part, QColor::fromRgba(kBackground));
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
    if (controls_)
        controls_->setGeometry(0, height() - MediaControlsBar::kHeight, width(), MediaControlsBar::kHeight);
}

} // namespace velantis

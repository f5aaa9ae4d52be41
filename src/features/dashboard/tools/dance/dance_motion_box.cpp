/*
 * Switches the motion-video box between an upload tile and a cropped, control-less video view that
 * carries a length chip and a close button. setPreview() picks the state from whether a player is
 * given, and place() stacks the children over each other after every change and resize. The box
 * paints a black ground with a gold border only while the video shows. setInert() holds back
 * clicked() from both the tile and the box, but not closeClicked(), which comes straight from the
 * button.
 */
#include "features/dashboard/tools/dance/dance_motion_box.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/round_icon_button.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {
constexpr int kRadius = 12;
constexpr QRgb kCloseRed = 0xFFE53935;

} // namespace

DanceMotionBox::DanceMotionBox(QWidget* parent)
    : QWidget(parent),
      prompt_(new UploadTile(Glyph::kVideoLibrary, QStringLiteral("Upload video tham chiếu"), this)),
      view_(new MediaPlayerView(this)), chip_(new QLabel(this)),
      close_(new RoundIconButton(Glyph::kClose, QColor::fromRgba(kCloseRed), 24, this))
{
    setObjectName(QStringLiteral("danceMotionBox"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    prompt_->setObjectName(QStringLiteral("danceMotionPrompt"));
    prompt_->setCaption(QStringLiteral("Dance, K-Pop, HipHop..."));
    // A click on the tile becomes the box's clicked(), under the same inert check as a click on
    // the box itself.
    connect(prompt_, &UploadTile::clicked, this, [this] {
        if (!inert_)
            emit clicked();
    });
    view_->setObjectName(QStringLiteral("danceMotionView"));
    view_->setFit(MediaPlayerView::Fit::Cover);
    view_->setCornerRadius(kRadius);
    view_->setControlsVisible(false);
    chip_->setObjectName(QStringLiteral("danceMotionDuration"));
    chip_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 170); color: white; border-radius: 8px;"
                       " padding: 2px 8px; font-size: 12px; font-weight: 600; }"));
    close_->setObjectName(QStringLiteral("danceMotionClose"));
    connect(close_, &RoundIconButton::clicked, this, &DanceMotionBox::closeClicked);
    // The box starts in the prompt state.
    setPreview(nullptr, 0);
}

void DanceMotionBox::setPreview(MediaPlayer* player, qint64 seconds)
{
    const bool shown = player != nullptr;
    view_->setPlayer(player);
    view_->setVisible(shown);
    prompt_->setVisible(!shown);
    close_->setVisible(shown);
    // The chip text is always set ("12s" for 12 seconds), but the chip shows only with a player
    // and a length above 0.
    chip_->setText(QString::number(seconds) + u's');
    chip_->setVisible(shown && seconds > 0);
    place();
}

void DanceMotionBox::resizeEvent(QResizeEvent*)
{
    place();
}

void DanceMotionBox::place()
{
    prompt_->setGeometry(rect());
    // The view is inset 2 px, so the gold border painted behind it stays visible around it.
    view_->setGeometry(rect().adjusted(2, 2, -2, -2));
    close_->move(width() - close_->width() - 8, 8);
    // adjustSize() comes first so that the chip's height fits the new text before it is placed 10
    // px from the bottom-left corner.
    chip_->adjustSize();
    chip_->move(10, height() - chip_->height() - 10);
    // Raised so that the close button and the chip stay above the video view.
    close_->raise();
    chip_->raise();
}

void DanceMotionBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Emits only when the release is still inside the box, so a press dragged out of the box does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !inert_)
        emit clicked();
}

void DanceMotionBox::paintEvent(QPaintEvent*)
{
    // Without a preview, the upload tile fills the box and nothing is painted behind it.
    if (!view_->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::kPrimary), 2));
    painter.setBrush(Qt::black);
    // Uses the same kRadius as the view's corners, so the border follows them.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
}

} // namespace velantis

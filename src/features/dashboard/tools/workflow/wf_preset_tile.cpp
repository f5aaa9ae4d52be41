/*
 * Builds a clickable tile that paints, in paintEvent alone, a preset's picture cropped into a
 * rounded box on the left, its name in the middle and a selection dot on the right. The
 * constructor reads the asset file and hands its bytes to a ScaledPicture bounded by the picture
 * box's device size. When that emits ready, the image is copied into image_ and the tile repaints;
 * until then, or for good if the file cannot be opened, the fallback icon is painted instead.
 * Selection lives only in selected_.
 */
#include "features/dashboard/tools/workflow/wf_preset_tile.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/colors.h"
#include "ui/scaled_picture.h"

namespace velantis {

namespace {

// Inset of the picture box from the tile's top, bottom and left edges; the dot's right edge also
// keys off it.
constexpr int kPadding = 8;
constexpr int kDot = 14;

} // namespace

WfPresetTile::WfPresetTile(const QString& name, const QString& assetPath, QSize pictureSize,
                           const QString& fallbackIcon, const QColor& nodeColor, QWidget* parent)
    : QAbstractButton(parent), name_(name), pictureSize_(pictureSize), fallbackIcon_(fallbackIcon),
      nodeColor_(nodeColor), picture_(new ScaledPicture(Qt::KeepAspectRatioByExpanding, this))
{
    setCursor(Qt::PointingHandCursor);
    // Height is the picture's height plus padding above and below: a 64-high picture gives an
    // 80-high tile.
    setFixedHeight(pictureSize_.height() + 2 * kPadding);
    QFont label = font();
    label.setPixelSize(12);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    // The decode finishes after the constructor returns, so the image is taken and painted only
    // when ready fires.
    connect(picture_, &ScaledPicture::ready, this, [this] {
        image_ = picture_->image();
        update();
    });
    // A preset picture is a few tens of kilobytes; the decoding is what would hold up the UI thread.
    QFile file(assetPath);
    // An asset that cannot be opened sets no bytes, so image_ stays null and the fallback icon
    // stays.
    if (file.open(QIODevice::ReadOnly))
        picture_->setBytes(file.readAll(), ScaledPicture::deviceBound(this, pictureSize_));
}

void WfPresetTile::setSelected(bool selected)
{
    // Repaints only on a real change.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize WfPresetTile::sizeHint() const
{
    return {200, pictureSize_.height() + 2 * kPadding};
}

void WfPresetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = selected_ ? 1.5 : 1.0;
    // The box is inset by half the pen width so the whole stroke stays inside the widget: at 1.5
    // it is inset 0.75 on each side.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(selected_ ? nodeColor_ : QColor::fromRgba(AppTheme::kBorder), border));
    painter.setBrush(selected_ ? Colors::tint(nodeColor_, 0.06) : QColor::fromRgba(WfPanelParts::kTileFill));
    painter.drawRoundedRect(box, 10, 10);

    const QRectF pictureArea(kPadding, kPadding, pictureSize_.width(), pictureSize_.height());
    QPainterPath clip;
    clip.addRoundedRect(pictureArea, 6, 6);
    // The rounded clip is saved and restored so it bounds only the picture, not the dot or the
    // name.
    painter.save();
    painter.setClipPath(clip);
    if (image_.isNull()) {
        painter.fillRect(pictureArea, QColor::fromRgba(0xFFE0E0E0));
        // The fallback icon is a centred square 55% of the box's shorter side: 26.4 for a 64 × 48
        // box.
        const double side = std::min(pictureArea.width(), pictureArea.height()) * 0.55;
        WfIcons::paint(painter, fallbackIcon_,
                       QRectF(pictureArea.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                       QColor::fromRgba(0xFF9E9E9E));
    } else {
        // The image is scaled to cover the box and centred, and the clip trims the overflow: a 200
        // × 100 image in a 64 × 64 box is drawn 128 × 64 with 32 cut off each side.
        const QSizeF shown = QSizeF(image_.size()).scaled(pictureArea.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(pictureArea.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
    }
    painter.restore();

    const QRectF dot(width() - kPadding - kDot - 2, (height() - kDot) / 2.0, kDot, kDot);
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(nodeColor_);
        painter.drawEllipse(dot);
        WfIcons::paint(painter, QStringLiteral("check"), dot.adjusted(2, 2, -2, -2), Qt::white);
    } else {
        painter.setPen(QPen(QColor::fromRgba(0xFFBDBDBD), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset by half its 1.5 pen so its outline fits the same square as the filled
        // dot.
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    painter.setPen(selected_ ? nodeColor_ : QColor::fromRgba(AppTheme::kText));
    // The name runs from 10 right of the picture to 6 short of the dot, and is elided to that
    // width so it never runs under the dot.
    const QRectF textArea(pictureArea.right() + 10, 0, dot.left() - pictureArea.right() - 16, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(name_, Qt::ElideRight, int(textArea.width())));
}

} // namespace velantis

/*
 * Shows a button that paints either an empty prompt or a picture, with a keyboard focus ring and a
 * busy spinner drawn over either. Encoded bytes go to the ScaledPicture child together with a
 * bound taken from the tile's size. Each ready signal copies the child's image into image_,
 * repaints and emits pictureReady(). A ready-made QImage skips decoding and is stored directly.
 * Whether image_ is null alone decides which look paintEvent draws, and the BusyLook member both
 * blocks hits and triggers the overlay.
 */
#include "ui/upload_tile.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/icon_font.h"
#include "ui/scaled_picture.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kRadius = 12;
// Thicker around a picture than around the dashed empty look; paintEvent insets the shape by half
// of it so the stroke stays inside the widget.
constexpr qreal kEmptyBorder = 1.5;
constexpr qreal kImageBorder = 2;
constexpr int kGlyphSize = 32;
constexpr QRgb kDashes = 0xFFC9BFAE;

} // namespace

UploadTile::UploadTile(char16_t glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph),
      picture_(new ScaledPicture(Qt::KeepAspectRatioByExpanding, this)), busy_(this)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Connected with the tile as context, so the lambda no longer runs once the tile is destroyed.
    connect(picture_, &ScaledPicture::ready, this, [this] {
        image_ = picture_->image();
        update();
        emit pictureReady();
    });
}

void UploadTile::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void UploadTile::setImage(const QByteArray& bytes)
{
    picture_->setBytes(bytes, ScaledPicture::deviceBound(this, size()));
}

void UploadTile::setImage(const QImage& image)
{
    // Hands the child empty bytes, clearing what it held, and shows the given image without
    // decoding.
    picture_->setBytes(QByteArray(), QSize());
    image_ = image;
    update();
}

bool UploadTile::isDecoding() const
{
    return picture_->isDecoding();
}

Qt::AspectRatioMode UploadTile::aspectMode() const
{
    // Crop fills the tile and cuts what overflows; Whole shows the entire picture, leaving the
    // white fill from paintEvent as margins.
    return fit_ == Fit::Crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
}

void UploadTile::setFit(Fit fit)
{
    fit_ = fit;
    // The child gets the same mode, so later decodes match how the picture is painted.
    picture_->setMode(aspectMode());
    update();
}

void UploadTile::resizeEvent(QResizeEvent* event)
{
    // Keeps the child's bound in step with the tile's size, so later decodes are made for the new
    // size.
    picture_->setBound(ScaledPicture::deviceBound(this, size()));
    QAbstractButton::resizeEvent(event);
}

void UploadTile::setBusy(bool busy)
{
    busy_.setBusy(busy);
}

QSize UploadTile::sizeHint() const
{
    return {160, 160};
}

bool UploadTile::hitButton(const QPoint& pos) const
{
    // While busy no point counts as a hit, so mouse presses never become clicks, yet the tile
    // stays enabled and can keep the focus.
    return !busy_.isBusy() && QAbstractButton::hitButton(pos);
}

void UploadTile::focusInEvent(QFocusEvent* event)
{
    // A ring only for the keyboard's focus, not for the focus a window hands out when it opens.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void UploadTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal border = hasImage() ? kImageBorder : kEmptyBorder;
    // A stroke is centred on its path: with a 2 px border the shape is inset 1 px on each side, so
    // a 160x160 tile gives a 158x158 shape whose stroke ends exactly at the widget's edge.
    const QRectF shape = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath outline;
    outline.addRoundedRect(shape, kRadius, kRadius);

    if (hasImage()) {
        painter.fillPath(outline, Qt::white);
        painter.save();
        painter.setClipPath(outline);
        // Example: a 400x200 image in the 158x158 shape becomes 316x158 and is cut at the sides
        // when cropped, or 158x79 with white above and below when whole; it is centred either way.
        const QSizeF fitted = QSizeF(image_.size())
                                  .scaled(shape.size(), fit_ == Fit::Crop ? Qt::KeepAspectRatioByExpanding
                                                                          : Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(shape.center());
        painter.drawImage(target, image_);
        // Restored before the border is drawn, since the clip would otherwise cut off the outer
        // half of the stroke.
        painter.restore();
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kPrimary), border));
        painter.drawPath(outline);
    } else {
        painter.fillPath(outline, QColor::fromRgba(AppTheme::kPageBackground));
        QPen dashes(QColor::fromRgba(kDashes), border, Qt::DashLine);
        // Dash lengths are in units of the pen width: at 1.5 px this gives 6 px dashes with 4.5 px
        // gaps.
        dashes.setDashPattern({4, 3});
        painter.setPen(dashes);
        painter.drawPath(outline);
        paintEmpty(painter, shape);
    }

    // The ring is drawn over the border and left out while busy.
    if (keyboardFocus_ && hasFocus() && !busy_.isBusy()) {
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kSecondary), 2));
        painter.drawPath(outline);
    }
    if (busy_.isBusy()) {
        // A translucent white veil dims the content under the spinner.
        painter.fillPath(outline, QColor(255, 255, 255, 150));
        QRectF spinner(0, 0, 32, 32);
        spinner.moveCenter(shape.center());
        BusySpinner::paint(painter, spinner, QColor::fromRgba(AppTheme::kPrimary), busy_.phase());
    }
}

// Stacks the glyph, an 8 px gap, the label and, when set, a 2 px gap and the caption, centred as
// one block. Example: with a 17 px label and a 14 px caption, total is 32 + 8 + 17 + 16 = 73, so
// the glyph starts 36.5 px above the centre.
void UploadTile::paintEmpty(QPainter& painter, const QRectF& area)
{
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::DemiBold);
    QFont captionFont = font();
    captionFont.setPixelSize(11);
    const qreal labelHeight = QFontMetricsF(labelFont).height();
    const qreal captionHeight = caption_.isEmpty() ? 0 : QFontMetricsF(captionFont).height() + 2;
    const qreal total = kGlyphSize + 8 + labelHeight + captionHeight;
    qreal y = area.center().y() - total / 2;
    // Text gets 8 px of padding on each side and is cut with an ellipsis when wider than that.
    const QRectF inner = area.adjusted(8, 0, -8, 0);

    IconFont::paint(painter, glyph_, QRectF(area.center().x() - kGlyphSize / 2.0, y, kGlyphSize, kGlyphSize),
                    QColor::fromRgba(AppTheme::kPrimary));
    y += kGlyphSize + 8;
    painter.setFont(labelFont);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    const QFontMetricsF labelMetrics(labelFont);
    painter.drawText(QRectF(inner.left(), y, inner.width(), labelHeight), Qt::AlignCenter,
                     labelMetrics.elidedText(text(), Qt::ElideRight, inner.width()));
    if (!caption_.isEmpty()) {
        y += labelHeight + 2;
        painter.setFont(captionFont);
        painter.setPen(QColor::fromRgba(TextStyles::kLightGrey));
        painter.drawText(QRectF(inner.left(), y, inner.width(), captionHeight), Qt::AlignCenter,
                         QFontMetricsF(captionFont).elidedText(caption_, Qt::ElideRight, inner.width()));
    }
}

} // namespace velantis

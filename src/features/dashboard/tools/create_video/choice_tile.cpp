/*
 * Paints a ChoiceTile by hand: an optional glow first, then the picture or a glyph placeholder
 * clipped to a rounded rectangle, then the border, and last the elided name below. Each setter
 * stores its value and schedules a repaint. paintEvent reads all of that state on every paint, so
 * no other call is needed after a change. The picture area is inset by kGlow on the left and top,
 * so the glow rings fit inside the widget.
 */
#include "features/dashboard/tools/create_video/choice_tile.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kRadius = 12;
constexpr int kGlow = 6; // room around the picture for the glow
constexpr int kNameGap = 6;
constexpr int kNameHeight = 16;
constexpr QRgb kPlaceholderFill = 0xFFF3F1ED;

} // namespace

ChoiceTile::ChoiceTile(const QString& name, char16_t glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph)
{
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceTile::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void ChoiceTile::setTopAnchored(bool topAnchored)
{
    topAnchored_ = topAnchored;
    update();
}

void ChoiceTile::setOwnPicture(bool own)
{
    own_ = own;
    update();
}

void ChoiceTile::setSelected(bool selected)
{
    // Skips the repaint when the state does not change.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize ChoiceTile::sizeHint() const
{
    // Gives 64 + 2*6 = 76 wide and 6 + 80 + 6 + 16 = 108 high. The glow below the picture overlaps
    // the name gap, which is also 6.
    return {kPictureSize.width() + 2 * kGlow, kGlow + kPictureSize.height() + kNameGap + kNameHeight};
}

void ChoiceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    const QRectF area(kGlow, kGlow, kPictureSize.width(), kPictureSize.height());
    QPainterPath shape;
    shape.addRoundedRect(area, kRadius, kRadius);

    if (selected_) {
        // A soft glow: a few widening, fading outlines.
        for (int ring = kGlow; ring > 0; --ring) {
            QColor glow = gold;
            // Rings fade outward. The outermost ring (ring 6) gets 0.05*1/6*2 ≈ 0.017 alpha, and
            // the innermost ring (ring 1) gets 0.05*6/6*2 = 0.1.
            glow.setAlphaF(0.05 * (kGlow - ring + 1) / kGlow * 2);
            painter.setPen(QPen(glow, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(area.adjusted(-ring, -ring, ring, ring), kRadius + ring, kRadius + ring);
        }
    }

    // save/restore ends the clip here, so the border and the name are drawn unclipped.
    painter.save();
    painter.setClipPath(shape);
    if (!picture_.isNull()) {
        // Expanding scale fills the whole area and crops the overflow. A 100x100 image becomes
        // 80x80, with x = 6 + (64-80)/2 = -2, which centres it horizontally.
        const QSizeF scaled = QSizeF(picture_.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const qreal x = area.x() + (area.width() - scaled.width()) / 2;
        // Top anchoring keeps y at the area's top, so only the bottom of a tall picture is
        // cropped.
        const qreal y = topAnchored_ ? area.y() : area.y() + (area.height() - scaled.height()) / 2;
        painter.drawImage(QRectF(QPointF(x, y), scaled), picture_);
    } else {
        QColor fill = QColor::fromRgba(kPlaceholderFill);
        // Only a tile that is both an own-picture tile and selected gets the faint gold tint
        // instead of the grey fill.
        if (own_ && selected_) {
            fill = gold;
            fill.setAlphaF(0.08);
        }
        painter.fillRect(area, fill);
        const QColor glyphColour = selected_ ? gold : QColor::fromRgba(TextStyles::kLightGrey);
        // A 26x26 glyph centred on the picture area.
        IconFont::paint(painter, glyph_, QRectF(area.center() - QPointF(13, 13), QSizeF(26, 26)),
                        glyphColour);
    }
    painter.restore();

    // Borders are 2.5 when selected, 1.5 for an unselected own-picture tile, and 1.0 otherwise.
    const qreal border = selected_ ? 2.5 : (own_ ? 1.5 : 1.0);
    painter.setPen(QPen(selected_ ? gold : QColor::fromRgba(AppTheme::kBorder), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(selected_ ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(selected_ ? QColor::fromRgba(AppTheme::kSecondary) : QColor::fromRgba(TextStyles::kGrey));
    // The name spans the full widget width and is elided to it, so long names end in an ellipsis.
    const QRectF nameArea(0, area.bottom() + kNameGap, width(), kNameHeight);
    painter.drawText(nameArea, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

} // namespace velantis

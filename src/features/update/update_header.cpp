/*
 * Paints the update dialog's top band: a path rounded only at its two upper corners, filled with a
 * primary-colour gradient that fades downwards, and one centred icon whose glyph follows the
 * launching flag. The widget lays nothing out inside itself; it keeps a fixed height and stretches
 * sideways.
 */
#include "features/update/update_header.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {
constexpr int kIconSize = 88;

} // namespace

UpdateHeader::UpdateHeader(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UpdateHeader::setLaunching(bool launching)
{
    // Returning on an unchanged value spares a repaint.
    if (launching_ == launching)
        return;
    launching_ = launching;
    update();
}

void UpdateHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // Rounded on top only: the card's own corners.
    QPainterPath band;
    // The outline starts one pixel past the bottom edge, so the fill covers the band's last row.
    band.moveTo(area.left(), area.bottom() + 1);
    band.lineTo(area.left(), area.top() + kCornerRadius);
    // Each arc's square is twice the radius wide. Sweeping -90 degrees from 180 turns from the
    // left edge onto the top edge. The matching arc on the right goes from 90 down to 0.
    band.arcTo(QRectF(area.left(), area.top(), 2 * kCornerRadius, 2 * kCornerRadius), 180, -90);
    band.lineTo(area.right() - kCornerRadius, area.top());
    band.arcTo(QRectF(area.right() - 2 * kCornerRadius, area.top(), 2 * kCornerRadius, 2 * kCornerRadius), 90,
               -90);
    band.lineTo(area.right(), area.bottom() + 1);
    band.closeSubpath();

    QColor top = QColor::fromRgba(AppTheme::kPrimary);
    top.setAlphaF(0.30);
    QColor bottom = QColor::fromRgba(AppTheme::kPrimary);
    bottom.setAlphaF(0.06);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(band, gradient);

    // The 88 px square is centred in the band, so in the 180 px height it starts 46 px down.
    QRectF icon(0, 0, kIconSize, kIconSize);
    icon.moveCenter(area.center());
    IconFont::paint(painter, launching_ ? Glyph::kCheckCircle : Glyph::kSystemUpdate, icon,
                    QColor::fromRgba(AppTheme::kPrimary));
}

} // namespace velantis

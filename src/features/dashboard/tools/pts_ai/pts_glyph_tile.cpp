/*
 * Paints a fixed-size square tile: a rounded rect filled with a gradient running from the top-left
 * to the bottom-right corner, with the glyph centred on it in white.
 */
#include "features/dashboard/tools/pts_ai/pts_glyph_tile.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {

PtsGlyphTile::PtsGlyphTile(char16_t glyph, const QColor& first, const QColor& second, int size, int glyphSize,
                           int radius, QWidget* parent)
    : QWidget(parent), glyph_(glyph), first_(first), second_(second), glyphSize_(glyphSize), radius_(radius)
{
    setFixedSize(size, size);
}

void PtsGlyphTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, first_);
    gradient.setColorAt(1, second_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect(), radius_, radius_);
    // The glyph box is glyphSize square and centred. For example, a 48 tile with a 24 glyph puts
    // the box at (12, 12).
    const QRectF glyph((width() - glyphSize_) / 2.0, (height() - glyphSize_) / 2.0, glyphSize_, glyphSize_);
    IconFont::paint(painter, glyph_, glyph, Qt::white);
}

} // namespace velantis

/*
 * Paints one glyph centred in a fixed square widget, over a rounded fill when the fill is visible.
 * The setters store the new glyph or colours and repaint.
 */
#include "features/settings/glyph_box.h"

#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {

GlyphBox::GlyphBox(char16_t glyph, QColor color, QColor fill, int side, int glyphSide, int radius,
                   QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(color), fill_(fill), glyphSide_(glyphSide), radius_(radius)
{
    setFixedSize(side, side);
}

void GlyphBox::setGlyph(char16_t glyph)
{
    glyph_ = glyph;
    update();
}

void GlyphBox::setColors(QColor color, QColor fill)
{
    color_ = color;
    fill_ = fill;
    update();
}

void GlyphBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fully transparent fill draws no background, leaving only the glyph.
    if (fill_.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }
    QRectF area(0, 0, glyphSide_, glyphSide_);
    // Centring leaves equal margins: a side of 44 with a glyph of 24 leaves 10 pixels all round.
    area.moveCenter(QRectF(rect()).center());
    IconFont::paint(painter, glyph_, area, color_);
}

} // namespace velantis

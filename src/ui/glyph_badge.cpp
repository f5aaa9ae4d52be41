/*
 * Paints a fixed-size square badge: an optional filled shape covering the whole widget, then the
 * IconFont glyph in a glyphSide_ square centred on it. The setters only store the new glyph or
 * colours and call update(), so the change shows at the next paint.
 */
#include "ui/glyph_badge.h"

#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {

GlyphBadge::GlyphBadge(char16_t glyph, const QColor& color, const QColor& fill, int side, int glyphSide,
                       int cornerRadius, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(color), fill_(fill), glyphSide_(glyphSide),
      cornerRadius_(cornerRadius)
{
    setFixedSize(side, side);
}

void GlyphBadge::setGlyph(char16_t glyph)
{
    glyph_ = glyph;
    update();
}

void GlyphBadge::setColors(const QColor& color, const QColor& fill)
{
    color_ = color;
    fill_ = fill;
    update();
}

void GlyphBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill_.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        // The kCircle value (-1) is checked first so that it never reaches drawRoundedRect as a
        // negative radius; any other value is a corner radius in pixels.
        if (cornerRadius_ == kCircle)
            painter.drawEllipse(QRectF(rect()));
        else
            painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    }
    // The glyph square is centred whatever the side: with side 40 and glyphSide 24 it spans 8 to
    // 32 on both axes.
    QRectF glyph(0, 0, glyphSide_, glyphSide_);
    glyph.moveCenter(QRectF(rect()).center());
    IconFont::paint(painter, glyph_, glyph, color_);
}

} // namespace velantis

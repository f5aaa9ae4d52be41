/*
 * Draws a fixed-size rounded pill holding a glyph and a text, both in one colour. The pill's fill
 * and border are tinted with that colour at low opacity, and its size is computed once from the
 * text.
 */
#include "features/dashboard/tools/pts_ai/pts_stat_chip.h"

#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {
namespace {

QFont chipFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

PtsStatChip::PtsStatChip(char16_t glyph, const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), glyph_(glyph), text_(text), color_(color)
{
    // The size is fixed once at construction, from the text given then.
    setFixedSize(sizeHint());
}

QSize PtsStatChip::sizeHint() const
{
    // The width is a 12 px pad, a 12 px glyph, a 6 px gap, the text and a 12 px pad, at a height
    // of 28; text 40 px wide gives 82.
    return {12 + 12 + 6 + QFontMetrics(chipFont()).horizontalAdvance(text_) + 12, 28};
}

void PtsStatChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    fill.setAlphaF(0.08);
    QColor border = color_;
    border.setAlphaF(0.2);
    painter.setPen(border);
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1 px border sharp, and a radius of 14, half the height,
    // rounds the ends fully.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    IconFont::paint(painter, glyph_, QRectF(12, 8, 12, 12), color_);
    painter.setFont(chipFont());
    painter.setPen(color_);
    // The text starts at 30, just past the pad, glyph and gap.
    painter.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace velantis

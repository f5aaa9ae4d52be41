/*
 * A fixed-size round button: a filled circle, darker when hovered or focused, with its glyph in
 * white across the middle 55% of the diameter.
 */
#include "ui/round_icon_button.h"

#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {

RoundIconButton::RoundIconButton(char16_t glyph, const QColor& fill, int diameter, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), fill_(fill), diameter_(diameter)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a mouse click does not leave the button in its darker focused shade.
    setFocusPolicy(Qt::TabFocus);
}

QSize RoundIconButton::sizeHint() const
{
    return QSize(diameter_, diameter_);
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() || hasFocus() ? fill_.darker(115) : fill_);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal glyphSize = diameter_ * 0.55;
    // Example: a diameter of 40 gives a 22-pixel glyph square at offset 9.
    const QRectF area((diameter_ - glyphSize) / 2, (diameter_ - glyphSize) / 2, glyphSize, glyphSize);
    IconFont::paint(painter, glyph_, area, Qt::white);
}

} // namespace velantis

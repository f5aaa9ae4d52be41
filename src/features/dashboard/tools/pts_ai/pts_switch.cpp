/*
 * Draws a two-state switch by hand: a rounded track and a round thumb whose side and colours
 * follow isChecked(), while QAbstractButton's checkable behaviour does the toggling.
 */
#include "features/dashboard/tools/pts_ai/pts_switch.h"

#include <QPainter>

namespace velantis {

PtsSwitch::PtsSwitch(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void PtsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = isChecked() ? color_ : QColor(0xFFE0E0E0);
    if (isChecked())
        track.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(2, 5, width() - 4, 14), 7, 7);
    // At the fixed width of 40, the checked thumb starts at 18, so its 20-pixel circle ends 2 in
    // from the right, the same inset as on the left.
    const qreal x = isChecked() ? width() - 22 : 2;
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, 3, 20, 20));
    painter.setBrush(isChecked() ? color_ : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, 2, 20, 20));
}

} // namespace velantis

#include "ui/bottom_sheet.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velantis {

BottomSheet::BottomSheet(QWidget* parent) : ModalDialog(parent)
{
    setCardPainted(false);
    layout()->setContentsMargins(0, 24, 0, 0);
    layout()->setAlignment(body(), Qt::AlignBottom | Qt::AlignHCenter);
    fitWidth();
}

void BottomSheet::fitWidth()
{
    if (parentWidget())
        body()->setFixedWidth(std::min(kMaxWidth, parentWidget()->width()));
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitWidth();
    return ModalDialog::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent* event)
{
    ModalDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(body()->geometry());
    // Rounded at the top only: the bottom corners are squared off by a plain rectangle.
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    shape.addRect(card.adjusted(0, kCornerRadius, 0, 0));
    painter.fillPath(shape.simplified(), Qt::white);
}

} // namespace velantis

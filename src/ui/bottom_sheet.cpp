/*
 * Places the sheet's body at the bottom centre of the dimmed overlay and paints it as a white card
 * rounded only at the top. fitWidth() sets the width at construction and again on each parent
 * Resize that reaches eventFilter(). Events on the body go to dragEvent() only while dragToClose_
 * is set. A press records the pointer's start and the body's resting position, moves shift the
 * body down only, and the release either rejects the dialog or snaps the body back.
 */
#include "ui/bottom_sheet.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velantis {

BottomSheet::BottomSheet(QWidget* parent) : ModalDialog(parent)
{
    setCardPainted(false);
    // A 24-pixel top margin, with none at the sides, so the card can span the full width.
    layout()->setContentsMargins(0, 24, 0, 0);
    layout()->setAlignment(body(), Qt::AlignBottom | Qt::AlignHCenter);
    fitWidth();
}

void BottomSheet::fitWidth()
{
    if (parentWidget())
        body()->setFixedWidth(std::min(kMaxWidth, parentWidget()->width()));
}

void BottomSheet::setDragToClose(bool enabled)
{
    // Returning early on no change keeps install and remove calls paired.
    if (dragToClose_ == enabled)
        return;
    dragToClose_ = enabled;
    if (enabled)
        body()->installEventFilter(this);
    else
        body()->removeEventFilter(this);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body() && dragToClose_ && dragEvent(event))
        return true;
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitWidth();
    return ModalDialog::eventFilter(watched, event);
}

bool BottomSheet::dragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        dragStartY_ = press->globalPosition().y();
        restPosition_ = body()->pos();
        // Taking the press keeps it from reaching widgets under the body.
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        const double down =
            std::max(0.0, static_cast<QMouseEvent*>(event)->globalPosition().y() - dragStartY_);
        body()->move(restPosition_ + QPoint(0, qRound(down)));
        update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        dragging_ = false;
        const int down = body()->y() - restPosition_.y();
        // Example: a 300-high card closes past min(120, 100) = 100 pixels, and a 600-high card
        // closes past 120.
        if (down > std::min(kCloseDistance, body()->height() / 3)) {
            reject();
        } else {
            body()->move(restPosition_);
            update();
        }
        return true;
    }
    default:
        return false;
    }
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
    // With winding fill the rectangle below the top corners merges into the rounded shape, and
    // simplified() turns the two into one outline.
    shape.addRect(card.adjusted(0, kCornerRadius, 0, 0));
    painter.fillPath(shape.simplified(), Qt::white);
}

} // namespace velantis

#include "ui/chip_row_scroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

#include "ui/scroll_bar_style.h"

namespace velantis {

ChipRowScroll::ChipRowScroll(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ScrollBarStyle::apply(this);
    viewport()->setAutoFillBackground(false);
    // The range changes with the width and also when the content is laid out after a resize or a
    // change of its chips, which no resize event reports.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitHeight(); });
}

void ChipRowScroll::setRow(QWidget* content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
    fitHeight();
}

bool ChipRowScroll::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The content's size hint changes when chips are added, shown or restyled.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void ChipRowScroll::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    const QPoint turn = event->angleDelta();
    if (bar->maximum() == 0 || std::abs(turn.x()) >= std::abs(turn.y())) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // The bar takes a vertical turn as its own (a step of a few chips' width per notch).
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta(), turn,
                         event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QCoreApplication::sendEvent(bar, &sideways);
    event->setAccepted(true);
}

void ChipRowScroll::fitHeight()
{
    if (!widget())
        return;
    const bool overflows = horizontalScrollBar()->maximum() > 0;
    // Two pixels for the chips' outline and shadow.
    setFixedHeight(widget()->sizeHint().height() + 2 + (overflows ? ScrollBarStyle::kThickness : 0));
}

} // namespace velantis

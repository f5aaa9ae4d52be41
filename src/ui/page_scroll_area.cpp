/*
 * A frameless, transparent, vertically scrolling page body. reveal waits until pending layouts
 * have run before it scrolls a widget into view.
 */
#include "ui/page_scroll_area.h"

#include <QCoreApplication>
#include <QTimer>

#include "ui/scroll_bar_style.h"

namespace velantis {

PageScrollArea::PageScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setWidget(content);
    setWidgetResizable(true);
    // setWidget() makes the content paint the window colour over the backdrop: undo it.
    content->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(this);
}

void PageScrollArea::reveal(QWidget* widget)
{
    // The widget is the timer's context, so the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, widget, [widget] {
        QScrollArea* area = nullptr;
        for (QWidget* above = widget->parentWidget(); above && !area; above = above->parentWidget())
            area = qobject_cast<QScrollArea*>(above);
        if (!area || !widget->isVisible())
            return;
        // Flushes queued layout requests so the widget's geometry is current when measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area->ensureWidgetVisible(widget, 0, kRevealMargin);
    });
}

} // namespace velantis

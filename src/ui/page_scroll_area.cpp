#include "ui/page_scroll_area.h"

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
}

} // namespace velantis

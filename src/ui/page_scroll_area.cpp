#include "ui/page_scroll_area.h"

#include <QScrollBar>

#include "core/theme/app_theme.h"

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
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 40px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed"
                       " { background: %2; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handleColor().name(), handleHoverColor().name()));
}

QColor PageScrollArea::handleColor()
{
    return QColor::fromRgba(AppTheme::kBorder).darker(125);
}

QColor PageScrollArea::handleHoverColor()
{
    return QColor::fromRgba(AppTheme::kPrimary);
}

} // namespace velantis

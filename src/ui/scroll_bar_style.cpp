/*
 * Builds one style sheet from the theme's colours and the bar thickness and sets it on both scroll
 * bars of a scrolling area.
 */
#include "ui/scroll_bar_style.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "core/theme/app_theme.h"

namespace velantis {

void ScrollBarStyle::apply(QAbstractScrollArea* area)
{
    const QString sheet = styleSheet();
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}

QString ScrollBarStyle::styleSheet()
{
    // The first arg() fills %1 and %2 with the handle colours, the second fills %3 with
    // kThickness; the zero-size add-line and sub-line rules drop the arrow buttons.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %3px; margin: 4px 2px 4px 0; }"
               "QScrollBar:horizontal { background: transparent; height: %3px; margin: 0 4px 2px 4px; }"
               "QScrollBar::handle { background: %1; border-radius: 4px; }"
               "QScrollBar::handle:vertical { min-height: 40px; }"
               "QScrollBar::handle:horizontal { min-width: 40px; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(handleColor().name(), handleHoverColor().name())
        .arg(kThickness);
}

QColor ScrollBarStyle::handleColor()
{
    // darker(125) divides the border colour's value by 1.25.
    return QColor::fromRgba(AppTheme::kBorder).darker(125);
}

QColor ScrollBarStyle::handleHoverColor()
{
    return QColor::fromRgba(AppTheme::kPrimary);
}

} // namespace velantis

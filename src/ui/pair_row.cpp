/*
 * Two widgets in a box layout that flips from left-to-right to top-to-bottom when half the width
 * is less than the larger needed width. resizeEvent decides the direction before the base handling
 * runs.
 */
#include "ui/pair_row.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>

#include "ui/scroll_bar_style.h"

namespace velantis {

PairRow::PairRow(QWidget* first, QWidget* second, int spacing, QWidget* parent)
    : QWidget(parent), first_(first), second_(second), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    layout_->addWidget(first, 1);
    layout_->addWidget(second, 1);
}

bool PairRow::isStacked() const
{
    return layout_->direction() == QBoxLayout::TopToBottom;
}

int PairRow::neededWidth(const QWidget* widget)
{
    // A scroll area needs its content's minimum width plus both frame sides and the scroll bar,
    // since it never scrolls sideways.
    if (const auto* area = qobject_cast<const QScrollArea*>(widget); area && area->widget())
        return area->widget()->minimumSizeHint().width() + 2 * area->frameWidth() +
               ScrollBarStyle::kThickness;
    return widget->minimumSizeHint().expandedTo(widget->minimumSize()).width();
}

QSize PairRow::minimumSizeHint() const
{
    const QSize first = first_->minimumSizeHint().expandedTo(first_->minimumSize());
    const QSize second = second_->minimumSizeHint().expandedTo(second_->minimumSize());
    // The width is the stacked one, the wider of the two needs. The height is the two heights plus
    // the spacing.
    return {std::max(neededWidth(first_), neededWidth(second_)),
            first.height() + layout_->spacing() + second.height()};
}

void PairRow::arrange(int width)
{
    // Example: width 500 and spacing 20 give a half of 240. A needed width of 260 then stacks the
    // row.
    const int half = (width - layout_->spacing()) / 2;
    const bool stacked = half < std::max(neededWidth(first_), neededWidth(second_));
    const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Leaving an unchanged direction alone avoids a relayout on every resize.
    if (layout_->direction() == direction)
        return;
    layout_->setDirection(direction);
    // Applies the new direction within this resize instead of on a later layout pass.
    layout_->activate();
}

void PairRow::resizeEvent(QResizeEvent* event)
{
    arrange(event->size().width());
    QWidget::resizeEvent(event);
}

} // namespace velantis

/*
 * Lays out tool cards in a grid whose column count and cell size follow the widget's width, and
 * reports height-for-width so layouts give it the rows it needs; setCards() replaces the set and
 * arrange() places the cards again on every resize.
 */
#include "features/dashboard/tools/pts_ai/pts_tool_grid.h"

#include <algorithm>

#include "features/dashboard/tools/pts_ai/pts_tool_card.h"

namespace velantis {

PtsToolGrid::PtsToolGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PtsToolGrid::setCards(const QList<PtsToolCard*>& cards)
{
    // Cards of an earlier set that are still children but left out of the new list are hidden, not
    // deleted.
    for (QObject* child : children())
        if (auto* card = qobject_cast<PtsToolCard*>(child); card && !cards.contains(card))
            card->hide();
    cards_ = cards;
    arrange();
    for (PtsToolCard* card : cards_)
        card->show();
    updateGeometry();
}

int PtsToolGrid::columnsFor(int width)
{
    // n columns need n * kMinCellWidth + (n - 1) * kGap, hence the division: at 1200, 1212 / 292
    // gives 4; at 500 it gives 1, and the clamp keeps any width between 1 and 4 columns.
    return std::clamp((width + kGap) / (kMinCellWidth + kGap), 1, kMaxColumns);
}

int PtsToolGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const double cellWidth = (width - kGap * (columns - 1)) / double(columns);
    const int rows = int((cards_.size() + columns - 1) / columns);
    if (rows == 0)
        return 0;
    // At 800 with five cards: two columns of 394, rows of 157.6, and three rows make 472.8 + 24 =
    // 496.8, rounded to 497.
    return int(rows * (cellWidth / kAspect) + (rows - 1) * kGap + 0.5);
}

QSize PtsToolGrid::sizeHint() const
{
    return {800, heightForWidth(800)};
}

void PtsToolGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PtsToolGrid::arrange()
{
    const int columns = columnsFor(width());
    const double cellWidth = (width() - kGap * (columns - 1)) / double(columns);
    const double cellHeight = cellWidth / kAspect;
    for (int i = 0; i < cards_.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        cards_.at(i)->setGeometry(int(column * (cellWidth + kGap)), int(row * (cellHeight + kGap)),
                                  int(cellWidth), int(cellHeight));
    }
    const int needed = heightForWidth(width());
    // The minimum height keeps the parent layout from squeezing the rows, and it is set only when
    // it differs.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

} // namespace velantis

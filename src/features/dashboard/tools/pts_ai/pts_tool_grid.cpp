#include "features/dashboard/tools/pts_ai/pts_tool_grid.h"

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
    for (QObject* child : children())
        if (auto* card = qobject_cast<PtsToolCard*>(child); card && !cards.contains(card))
            card->hide();
    cards_ = cards;
    arrange();
    for (PtsToolCard* card : cards_)
        card->show();
    updateGeometry();
}

int PtsToolGrid::heightForWidth(int width) const
{
    const double cellWidth = (width - kGap * (kColumns - 1)) / double(kColumns);
    const int rows = int((cards_.size() + kColumns - 1) / kColumns);
    if (rows == 0)
        return 0;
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
    const double cellWidth = (width() - kGap * (kColumns - 1)) / double(kColumns);
    const double cellHeight = cellWidth / kAspect;
    for (int i = 0; i < cards_.size(); ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        cards_.at(i)->setGeometry(int(column * (cellWidth + kGap)), int(row * (cellHeight + kGap)),
                                  int(cellWidth), int(cellHeight));
    }
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

} // namespace velantis

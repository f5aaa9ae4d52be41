/*
 * Lays out items left to right, wrapping to a new row when the next one would not fit the width.
 * One routine, arrange(), both measures and places: heightForWidth() runs it without touching
 * items to get a height, and setGeometry() runs it to set each item's rectangle. Items keep their
 * size hints, cut to the available width when wider, and empty items are skipped.
 */
#include "ui/wrap_row.h"

#include <QWidget>

#include <algorithm>

namespace velantis {

WrapRow::WrapRow(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapRow::~WrapRow()
{
    // The layout owns its items: each is deleted, and takeAt() returns null once none are left,
    // which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapRow::setCentred(bool centred)
{
    centred_ = centred;
    invalidate();
}

void WrapRow::setSpacings(int horizontal, int vertical)
{
    horizontalSpacing_ = horizontal;
    verticalSpacing_ = vertical;
    invalidate();
}

void WrapRow::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int WrapRow::count() const
{
    return int(items_.size());
}

QLayoutItem* WrapRow::itemAt(int index) const
{
    // QList::value() gives null for an index out of range, as QLayout expects of itemAt().
    return items_.value(index);
}

QLayoutItem* WrapRow::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations WrapRow::expandingDirections() const
{
    // Asks for no extra space in either direction; the rows take only their items' hints.
    return {};
}

bool WrapRow::hasHeightForWidth() const
{
    return true;
}

int WrapRow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapRow::minimumSize() const
{
    // Never narrower than its widest item, so that no item is cut.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapRow::sizeHint() const
{
    // All on one row when there is room for it.
    int width = 0;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty())
            width += (width > 0 ? horizontalSpacing_ : 0) + item->sizeHint().width();
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // The height that goes with the one-row width, so the hint is a single row when nothing wraps.
    return {width, heightForWidth(width)};
}

void WrapRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapRow::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative width counts as zero, which puts every item on a row of its own.
    const int available = std::max(area.width(), 0);
    int y = area.y();
    QList<QLayoutItem*> row;
    int rowWidth = 0;
    int rowHeight = 0;

    const auto finishRow = [&] {
        if (row.isEmpty())
            return;
        if (apply) {
            // Example: a 300 px row in 400 px of room starts 50 px in; a row wider than the room
            // starts at the left edge.
            int x = area.x() + (centred_ ? std::max(0, (available - rowWidth) / 2) : 0);
            for (QLayoutItem* item : row) {
                const QSize size = item->sizeHint();
                const int width = std::min(size.width(), available);
                item->setGeometry(QRect(x, y, width, size.height()));
                x += width + horizontalSpacing_;
            }
        }
        y += rowHeight;
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };

    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const int width = std::min(size.width(), available);
        // The first item of a row is always taken, so an item wider than the room still gets a
        // row, cut to the width.
        if (!row.isEmpty() && rowWidth + horizontalSpacing_ + width > available) {
            finishRow();
            // Vertical spacing goes only between rows, never after the last one.
            y += verticalSpacing_;
        }
        rowWidth += (row.isEmpty() ? 0 : horizontalSpacing_) + width;
        rowHeight = std::max(rowHeight, size.height());
        row.append(item);
    }
    finishRow();
    const QMargins margins = contentsMargins();
    // Example: three 100 px items 30, 20 and 40 high, in 250 px with spacings 10 and 8: the first
    // two take 210 px, the third would reach 320, so it starts a second row, giving 30 + 8 + 40 =
    // 78 plus the margins.
    return y - area.y() + margins.top() + margins.bottom();
}

} // namespace velantis

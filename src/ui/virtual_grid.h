#pragma once

#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>

namespace velantis {

// A vertically scrolling grid of equal cells, `columns` wide, each cell's width `aspect` times its
// height, `spacing` pixels apart. Cells are made by the factory only for the rows in view and
// `extraRows` rows above and below them, and dropped (hidden, then deleted later) when they leave that
// range, so a long list costs only what is near the view. A cell made for an index stays until it
// leaves the range, the count falls below it, or invalidate() or reset() drops it. With a build budget
// set, cells that are costly to make come over several turns of the event loop, each laid out and
// painted before the next are made: those in view first, and no more in one turn once the budget is
// spent (at least one a turn). With a recycler set, a cell leaving the range is kept, hidden, and handed
// to the recycler for an index entering it; the factory makes one only when none is kept. A few kept
// cells wait for the next indexes once the range is filled, the rest are dropped. UI thread only.
class VirtualGrid final : public QScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(int index, QWidget* parent)>;
    // Makes `cell`, made by the factory for another index, the cell of `index`; false when it cannot,
    // and the cell is dropped.
    using Recycler = std::function<bool(QWidget* cell, int index)>;

    explicit VirtualGrid(QWidget* parent = nullptr);

    void setShape(int columns, int spacing, qreal aspect);
    void setExtraRows(int rows);
    // Drops every cell, to be made by `factory`: none made by the one before reaches the recycler.
    void setFactory(Factory factory);
    // Off (null), the default: cells leaving the range are dropped.
    void setRecycler(Recycler recycler);
    // Milliseconds of making cells a turn; 0, the default, makes every cell in range at once.
    void setBuildBudget(int milliseconds);

    // Keeps the cells already made below `count`.
    void setCount(int count);
    int count() const { return count_; }
    // Drops every cell at `index` and after, to be made anew where they are in range.
    void invalidate(int index);
    // Drops every cell.
    void reset(int count);

    // The cell made for `index`, or null.
    QWidget* cell(int index) const;
    QList<int> builtIndexes() const;
    QSize cellSize() const;
    // The size cells will have once `count` cells are laid out: narrower when they bring the vertical
    // scroll bar.
    QSize cellSizeFor(int count) const;
    // How far the content reaches below the visible part, in pixels.
    int remainingExtent() const;

signals:
    // After each move of the scroll position by the user (not by the grid resizing itself).
    void scrolled();
    // When a turn has made the last cell missing from the range (every cell in range is made).
    void filled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cellSizeAt(int viewportWidth) const;
    void relayout();
    void drop(int index);
    void place(QWidget* widget, int index);
    // A kept cell rebound to `index`, else one made by the factory, else null.
    QWidget* cellFor(int index);
    void dropKept(qsizetype keep);

    QWidget* content_;
    Factory factory_;
    QMap<int, QPointer<QWidget>> cells_;
    Recycler recycler_;
    // Cells out of the range, hidden, waiting to be rebound.
    QList<QPointer<QWidget>> kept_;
    int columns_ = 4;
    int spacing_ = 12;
    qreal aspect_ = 1.0;
    int extraRows_ = 1;
    int count_ = 0;
    int buildBudgetMs_ = 0;
    bool laying_ = false;
    // Runs the next turn of making cells once the budget of one is spent.
    QTimer buildTimer_;
};

} // namespace velantis

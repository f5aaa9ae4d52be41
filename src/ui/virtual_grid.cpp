#include "ui/virtual_grid.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "ui/scroll_bar_style.h"

namespace velantis {

VirtualGrid::VirtualGrid(QWidget* parent) : QScrollArea(parent), content_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(this);
    setWidgetResizable(false);
    content_->setAutoFillBackground(false);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    // A zero-interval timer, not a queued call: input and painting are handled between turns of making
    // cells, though Qt may run two such turns before one paint.
    buildTimer_.setSingleShot(true);
    buildTimer_.setInterval(0);
    connect(&buildTimer_, &QTimer::timeout, this, &VirtualGrid::relayout);
    // A move caused by the grid's own resizing is no scroll of the user's.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (laying_)
            return;
        relayout();
        emit scrolled();
    });
}

void VirtualGrid::setShape(int columns, int spacing, qreal aspect)
{
    columns_ = std::max(1, columns);
    spacing_ = std::max(0, spacing);
    aspect_ = aspect > 0 ? aspect : 1.0;
    relayout();
}

void VirtualGrid::setExtraRows(int rows)
{
    extraRows_ = std::max(0, rows);
    relayout();
}

void VirtualGrid::setFactory(Factory factory)
{
    factory_ = std::move(factory);
    // Cells of another factory are no use to this one: dropped before the layout could hand them to
    // the recycler.
    invalidate(0);
    dropKept(0);
    reset(count_);
}

void VirtualGrid::setRecycler(Recycler recycler)
{
    recycler_ = std::move(recycler);
    dropKept(0);
}

void VirtualGrid::setBuildBudget(int milliseconds)
{
    buildBudgetMs_ = std::max(0, milliseconds);
}

void VirtualGrid::setCount(int count)
{
    count_ = std::max(0, count);
    invalidate(count_);
    relayout();
}

void VirtualGrid::invalidate(int index)
{
    const QList<int> built = cells_.keys();
    for (int builtIndex : built)
        if (builtIndex >= index)
            drop(builtIndex);
}

void VirtualGrid::reset(int count)
{
    invalidate(0);
    count_ = std::max(0, count);
    // A grid made anew starts its cells at once, whatever the cells it replaces had left to do; with a
    // budget, in a turn of their own, after the one that asked for them.
    buildTimer_.stop();
    if (buildBudgetMs_ > 0 && factory_ && count_ > 0)
        buildTimer_.start();
    relayout();
}

QWidget* VirtualGrid::cell(int index) const
{
    return cells_.value(index).data();
}

QList<int> VirtualGrid::builtIndexes() const
{
    return cells_.keys();
}

QSize VirtualGrid::cellSize() const
{
    return cellSizeAt(viewport()->width());
}

QSize VirtualGrid::cellSizeFor(int count) const
{
    int width = viewport()->width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisible()) {
        const QSize cell = cellSizeAt(width);
        const qint64 rows = (qint64(count) + columns_ - 1) / columns_;
        if (rows * (cell.height() + spacing_) - spacing_ > viewport()->height())
            width -= verticalScrollBar()->sizeHint().width();
    }
    return cellSizeAt(width);
}

QSize VirtualGrid::cellSizeAt(int viewportWidth) const
{
    const int width = std::max(1, (viewportWidth - (columns_ - 1) * spacing_) / columns_);
    return {width, std::max(1, int(std::lround(width / aspect_)))};
}

int VirtualGrid::remainingExtent() const
{
    return std::max(0, content_->height() - verticalScrollBar()->value() - viewport()->height());
}

void VirtualGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void VirtualGrid::drop(int index)
{
    QWidget* widget = cells_.take(index).data();
    if (!widget)
        return;
    widget->hide();
    if (recycler_)
        kept_.append(widget);
    else
        widget->deleteLater();
}

void VirtualGrid::dropKept(qsizetype keep)
{
    while (kept_.size() > keep)
        if (QWidget* widget = kept_.takeLast().data())
            widget->deleteLater();
}

QWidget* VirtualGrid::cellFor(int index)
{
    while (!kept_.isEmpty()) {
        QWidget* widget = kept_.takeLast().data();
        if (!widget)
            continue;
        if (recycler_(widget, index))
            return widget;
        widget->deleteLater();
    }
    return factory_(index, content_);
}

void VirtualGrid::relayout()
{
    // Resizing the content moves the scroll bar, which lays out again: once is enough.
    if (laying_)
        return;
    laying_ = true;
    const QSize cell = cellSize();
    const int rows = (count_ + columns_ - 1) / columns_;
    const int pitch = cell.height() + spacing_;
    content_->resize(viewport()->width(), rows > 0 ? rows * pitch - spacing_ : 0);

    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, top / pitch - extraRows_);
    // The extra rows are counted in whole rows even when they lie far beyond a small view.
    const qint64 lastRow =
        std::min<qint64>(rows - 1, qint64(top + viewport()->height()) / pitch + extraRows_);
    const int first = firstRow * columns_;
    const int last = int(std::min<qint64>(count_ - 1, (lastRow + 1) * columns_ - 1));
    const QList<int> built = cells_.keys();
    for (int index : built)
        if (index < first || index > last || !cells_.value(index))
            drop(index);
    for (int index = first; index <= last; ++index)
        if (QWidget* widget = cells_.value(index))
            place(widget, index);

    // The cells in view are made before those in the extra rows.
    const int firstInView = std::max(first, top / pitch * columns_);
    const int lastInView =
        int(std::min<qint64>(last, (qint64(top + viewport()->height()) / pitch + 1) * columns_ - 1));
    QList<int> missing;
    for (int index = firstInView; index <= lastInView; ++index)
        missing.append(index);
    for (int index = first; index <= last; ++index)
        if (index < firstInView || index > lastInView)
            missing.append(index);
    QElapsedTimer spent;
    spent.start();
    bool made = false;
    bool left = false;
    // With a budget, one turn makes cells once: a layout or scroll in the same turn leaves the rest
    // to the turn already asked for.
    const bool mayBuild = buildBudgetMs_ <= 0 || !buildTimer_.isActive();
    for (int index : std::as_const(missing)) {
        if (!factory_ || cells_.value(index))
            continue;
        if (!mayBuild || (made && buildBudgetMs_ > 0 && spent.elapsed() >= buildBudgetMs_)) {
            buildTimer_.start();
            left = true;
            break;
        }
        QWidget* widget = cellFor(index);
        if (!widget)
            continue;
        made = true;
        cells_.insert(index, widget);
        place(widget, index);
    }
    laying_ = false;
    // Scrolling by less than a row may free a row in one turn and ask for one in the next: two rows
    // wait, the rest go.
    if (!left)
        dropKept(2 * qsizetype(columns_));
    if (made && !left)
        emit filled();
}

void VirtualGrid::place(QWidget* widget, int index)
{
    const QSize cell = cellSize();
    const int pitch = cell.height() + spacing_;
    widget->setGeometry(index % columns_ * (cell.width() + spacing_), index / columns_ * pitch, cell.width(),
                        cell.height());
    widget->show();
}

} // namespace velantis

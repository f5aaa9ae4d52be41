#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/wait_bound.h"
#include "ui/virtual_grid.h"

namespace velantis {
namespace {

// Cells that take longer to make than the budget allows in one turn.
TEST(VirtualGridTest, WithABudgetCostlyCellsComeOverSeveralTurnsThoseInViewFirst)
{
    VirtualGrid grid;
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.resize(400, 290);
    grid.setShape(2, 0, 2.0); // cells 200 x 100: three rows in view
    grid.setExtraRows(1);
    grid.setBuildBudget(1);
    QList<int> made;
    grid.setFactory([&made](int index, QWidget* parent) {
        QThread::msleep(2);
        made.append(index);
        return new QWidget(parent);
    });
    grid.show();
    grid.reset(40);
    QTest::qWait(200);
    grid.verticalScrollBar()->setValue(300); // rows 3 to 5 in view, 2 and 6 around them
    made.clear();
    QSignalSpy filled(&grid, &VirtualGrid::filled);
    grid.reset(40);
    EXPECT_TRUE(made.isEmpty()) << "made in a turn of their own";
    QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 1) << "one cell a turn once the budget is spent";
    EXPECT_EQ(filled.size(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 10; }, test::kWaitMs));
    EXPECT_EQ(filled.size(), 1) << "told once, by the turn that made the last cell";
    const QList<int> inView = made.mid(0, 6);
    for (int index : inView)
        EXPECT_TRUE(index >= 6 && index <= 11) << "cell " << index << " made before those in view";
    QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 10) << "nothing beyond the extra rows";
    EXPECT_EQ(filled.size(), 1) << "a layout that makes nothing tells nothing";
    EXPECT_EQ(grid.builtIndexes(), (QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    for (int index : grid.builtIndexes())
        EXPECT_EQ(grid.cell(index)->geometry(), QRect(index % 2 * 200, index / 2 * 100, 200, 100));
}

TEST(VirtualGridTest, WithoutABudgetEveryCellInRangeIsMadeAtOnce)
{
    VirtualGrid grid;
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.resize(400, 290);
    grid.setShape(2, 0, 2.0);
    grid.setExtraRows(1);
    grid.setFactory([](int, QWidget* parent) {
        QThread::msleep(2);
        return new QWidget(parent);
    });
    grid.show();
    grid.reset(40);
    EXPECT_EQ(grid.builtIndexes().size(), 8) << "rows 0 to 2 in view and row 3 below";
}

// Cells leaving the range show indexes entering it, the factory makes one only while none waits, and
// a recycler's refusal drops the cell. Each cell names its index in a property, as a card shows its
// entry.
TEST(VirtualGridTest, WithARecyclerCellsThatLeaveTheRangeShowThoseEnteringIt)
{
    VirtualGrid grid;
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.resize(400, 290);
    grid.setShape(2, 0, 2.0); // cells 200 x 100: three rows in view
    grid.setExtraRows(1);
    QList<QPointer<QWidget>> made;
    grid.setFactory([&made](int index, QWidget* parent) {
        auto* cell = new QWidget(parent);
        cell->setProperty("index", index);
        made.append(cell);
        return cell;
    });
    const auto alive = [&made] {
        return std::count_if(made.begin(), made.end(), [](const auto& cell) { return !cell.isNull(); });
    };
    bool rebinds = true;
    int rebound = 0;
    grid.setRecycler([&](QWidget* cell, int index) {
        if (!rebinds)
            return false;
        cell->setProperty("index", index);
        ++rebound;
        return true;
    });
    grid.show();
    grid.reset(40);
    ASSERT_EQ(made.size(), 8) << "rows 0 to 3";
    const auto shownAsPlaced = [&grid] {
        for (int index : grid.builtIndexes()) {
            QWidget* cell = grid.cell(index);
            if (!cell->isVisible() || cell->property("index").toInt() != index ||
                cell->geometry() != QRect(index % 2 * 200, index / 2 * 100, 200, 100))
                return false;
        }
        return true;
    };

    grid.verticalScrollBar()->setValue(300); // rows 2 to 6: rows 0 and 1 leave, 4 to 6 enter
    EXPECT_EQ(grid.builtIndexes(), (QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(rebound, 4) << "the four cells that left";
    EXPECT_EQ(made.size(), 10) << "two made for want of more";
    EXPECT_TRUE(shownAsPlaced());

    grid.verticalScrollBar()->setValue(0); // rows 4 to 6 leave, 0 and 1 enter
    EXPECT_EQ(rebound, 8);
    EXPECT_EQ(made.size(), 10);
    EXPECT_TRUE(shownAsPlaced());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive(), 10) << "the two left over wait for the next scroll";

    rebinds = false;
    grid.verticalScrollBar()->setValue(300);
    EXPECT_EQ(rebound, 8);
    EXPECT_EQ(made.size(), 16) << "the factory makes every cell the recycler refused";
    EXPECT_TRUE(shownAsPlaced());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive(), 10) << "the refused cells are gone";

    grid.reset(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive(), 4) << "no more wait than two rows";
}

// Cells made by one factory are no use to another: after a new factory every cell in range is made
// by it, and the recycler is never handed one of the factory before, with or without a build budget.
TEST(VirtualGridTest, ANewFactoryMakesEveryCellAndNoCellOfTheOldOneIsRecycled)
{
    for (const int budget : {0, 1}) {
        SCOPED_TRACE(budget);
        VirtualGrid grid;
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(400, 290);
        grid.setShape(2, 0, 2.0); // rows 0 to 2 in view, row 3 below
        grid.setExtraRows(1);
        grid.setBuildBudget(budget);
        const auto factoryNamed = [](const QString& name, QList<QPointer<QWidget>>& made) {
            return [name, &made](int, QWidget* parent) {
                auto* cell = new QWidget(parent);
                cell->setProperty("factory", name);
                made.append(cell);
                return cell;
            };
        };
        QList<QPointer<QWidget>> oldCells;
        QList<QPointer<QWidget>> newCells;
        QStringList recycled;
        grid.setFactory(factoryNamed(QStringLiteral("old"), oldCells));
        grid.setRecycler([&recycled](QWidget* cell, int) {
            recycled.append(cell->property("factory").toString());
            return true;
        });
        grid.show();
        grid.reset(40);
        ASSERT_TRUE(QTest::qWaitFor([&] { return oldCells.size() == 8; }, test::kWaitMs));

        grid.setFactory(factoryNamed(QStringLiteral("new"), newCells));
        const auto filledByNew = [&grid] {
            const QList<int> built = grid.builtIndexes();
            return built.size() == 8 && std::all_of(built.begin(), built.end(), [&grid](int index) {
                       return grid.cell(index) &&
                              grid.cell(index)->property("factory") == QStringLiteral("new");
                   });
        };
        EXPECT_TRUE(QTest::qWaitFor(filledByNew, test::kWaitMs));
        EXPECT_FALSE(recycled.contains(QStringLiteral("old"))) << recycled.join(u' ').toStdString();
        EXPECT_EQ(newCells.size(), 8);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(std::all_of(oldCells.begin(), oldCells.end(), [](const auto& cell) {
            return cell.isNull();
        })) << "the old cells are gone";
    }
}

// The size the cells will have, asked before they are laid out: narrower by the scroll bar only when
// the rows overflow the view.
TEST(VirtualGridTest, CellSizeForACountAllowsForTheScrollBarItBrings)
{
    VirtualGrid grid;
    grid.resize(400, 290);
    grid.setShape(2, 0, 2.0);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, test::kWaitMs));
    const int full = grid.viewport()->width();
    const int bar = grid.verticalScrollBar()->sizeHint().width();
    ASSERT_GT(bar, 0);
    const auto cells = [](int viewportWidth) {
        return QSize(viewportWidth / 2, int(std::lround(viewportWidth / 2 / 2.0)));
    };
    EXPECT_EQ(grid.cellSizeFor(4), cells(full)) << "two rows fit";
    EXPECT_EQ(grid.cellSizeFor(40), cells(full - bar)) << "twenty rows do not";

    grid.reset(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cellSize(), cells(full - bar)) << "as told";
    EXPECT_EQ(grid.cellSizeFor(40), grid.cellSize()) << "the bar already shown";
}

} // namespace
} // namespace velantis

// SerialQueue: turns in the order asked for, one at a time, ended also by an exception.
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/serial_queue.h"
#include "support/run_task.h"

namespace velantis {
namespace {

using test::runTask;

// Holds a turn across one trip through the event loop, recording when it starts and ends.
QCoro::Task<void> takeTurn(SerialQueue* queue, std::vector<int>* log, int id, bool fail)
{
    SerialQueue::Turn turn = co_await queue->next();
    log->push_back(id);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    log->push_back(-id);
    if (fail)
        throw std::runtime_error("failed inside its turn");
}

TEST(SerialQueue, TurnsRunOneAtATimeInOrderAndEndOnAnException)
{
    SerialQueue queue;
    std::vector<int> log;
    std::vector<QCoro::Task<void>> tasks;
    for (int id = 1; id <= 4; ++id)
        tasks.push_back(takeTurn(&queue, &log, id, id == 2));
    EXPECT_EQ(queue.waiting(), 3);
    for (int id = 1; id <= 4; ++id) {
        if (id == 2)
            EXPECT_THROW(runTask(std::move(tasks[id - 1])), std::runtime_error);
        else
            runTask(std::move(tasks[id - 1]));
    }
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2, 3, -3, 4, -4}));
    EXPECT_FALSE(queue.isBusy());
}

TEST(SerialQueue, AnEndedTurnLetsTheNextOneIn)
{
    SerialQueue queue;
    SerialQueue::Turn first = runTask(queue.next());
    EXPECT_TRUE(queue.isBusy());
    QCoro::Task<SerialQueue::Turn> second = queue.next();
    EXPECT_EQ(queue.waiting(), 1);
    first.end();
    first.end(); // ending twice changes nothing
    SerialQueue::Turn granted = runTask(std::move(second));
    EXPECT_TRUE(queue.isBusy());
    EXPECT_EQ(queue.waiting(), 0);
    SerialQueue::Turn moved = std::move(granted);
    moved.end();
    EXPECT_FALSE(queue.isBusy());
}

} // namespace
} // namespace velantis

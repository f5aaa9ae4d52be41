#pragma once

#include <QCoroTask>

#include <functional>

class QThreadPool;

namespace velantis {

// Runs blocking work (reading or writing a whole file) on a thread of its own, so that the window
// keeps drawing meanwhile. The awaiting coroutine resumes on the thread it awaited from, in a later
// turn of its event loop; an exception thrown by `work` is thrown there again. `work` must not touch
// widgets.
class WorkerThread final {
public:
    WorkerThread() = delete;

    static QCoro::Task<void> run(std::function<void()> work);
    // The same on one of `pool`'s threads: for many small jobs at once (a screenful of pictures to
    // decode), which a small pool keeps from crowding out the UI thread.
    static QCoro::Task<void> run(std::function<void()> work, QThreadPool& pool);
};

} // namespace velantis

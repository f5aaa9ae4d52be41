#pragma once

#include <QCoroTask>

#include <functional>

namespace velantis {

// Runs blocking work (reading or writing a whole file) on a thread of its own, so that the window
// keeps drawing meanwhile. The awaiting coroutine resumes on the thread it awaited from, in a later
// turn of its event loop; an exception thrown by `work` is thrown there again. `work` must not touch
// widgets.
class WorkerThread final {
public:
    WorkerThread() = delete;

    static QCoro::Task<void> run(std::function<void()> work);
};

} // namespace velantis

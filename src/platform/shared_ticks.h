#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace velantis {

// Repeating ticks that share one timer of the clock per interval: a dozen streams that each poll
// every few seconds wake the UI thread once an interval together, not once each at its own moment.
// every() behaves as Clock::every (the tick runs while the handle and the context live; destroying
// the handle stops it), except that its first tick comes when the shared timer next fires, which is
// at most one interval away. Ticks that fall due together run in the order they were asked for. The
// shared timer is made by the clock installed when the first tick of its interval was asked for, and
// goes when the last handle does; a tick asked for under another clock gets a timer of that clock.
// UI thread only.
class SharedTicks final {
public:
    static SharedTicks& instance();

    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                      std::function<void()> tick);

private:
    struct Member {
        quint64 id = 0;
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void()> tick;
    };
    struct Group {
        const Clock* clock = nullptr;
        std::chrono::milliseconds interval{0};
        std::unique_ptr<ClockTimer> timer;
        std::vector<Member> members;
        bool firing = false;
    };
    class Handle;

    SharedTicks() = default;
    void fire(Group& group);
    void leave(Group* group, quint64 id);
    void dropIfEmpty(Group* group);

    std::list<Group> groups_;
    quint64 nextId_ = 1;
};

} // namespace velantis

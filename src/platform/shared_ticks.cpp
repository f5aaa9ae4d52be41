/*
 * Groups repeating ticks by clock and interval so that each group runs one clock timer, which
 * calls its members in turn. every() finds or makes the group, appends a member with a fresh id
 * and returns a Handle whose destruction removes that member through leave(). The group's firing
 * flag holds back the removal of an emptied group until fire() has finished walking it.
 */
#include "platform/shared_ticks.h"

#include <algorithm>

namespace velantis {

// The raw Group pointer stays valid while the handle lives: std::list never moves its elements,
// and a group is dropped only once it has no members.
class SharedTicks::Handle final : public ClockTimer {
public:
    Handle(Group* group, quint64 id) : group_(group), id_(id) {}
    ~Handle() override { SharedTicks::instance().leave(group_, id_); }

private:
    Group* group_;
    quint64 id_;
};

SharedTicks& SharedTicks::instance()
{
    static SharedTicks ticks;
    return ticks;
}

std::unique_ptr<ClockTimer> SharedTicks::every(std::chrono::milliseconds interval, QObject* context,
                                               std::function<void()> tick)
{
    Clock& clock = Clock::instance();
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& candidate) {
        return candidate.clock == &clock && candidate.interval == interval;
    });
    if (group == groups_.end()) {
        Group& made = groups_.emplace_back();
        made.clock = &clock;
        made.interval = interval;
        Group* const firing = &made;
        // The callback keeps the group's address, which std::list keeps stable as other groups
        // come and go. The timer is owned by the group, so the callback never outlives it.
        made.timer = clock.every(interval, nullptr, [this, firing] { fire(*firing); });
        group = std::prev(groups_.end());
    }
    const quint64 id = nextId_++;
    group->members.push_back(Member{id, context != nullptr, QPointer<QObject>(context), std::move(tick)});
    return std::make_unique<Handle>(&*group, id);
}

void SharedTicks::fire(Group& group)
{
    // A tick may let members go (its own too) or ask for new ones: those join from the next firing.
    std::vector<quint64> due;
    due.reserve(group.members.size());
    for (const Member& member : group.members)
        due.push_back(member.id);
    group.firing = true;
    for (const quint64 id : due) {
        const auto member = std::find_if(group.members.begin(), group.members.end(),
                                         [id](const Member& candidate) { return candidate.id == id; });
        // Skips members that an earlier tick in this firing removed, and members that were given a
        // context which has since been destroyed.
        if (member == group.members.end() || (member->hasContext && !member->context))
            continue;
        // Copied: the tick may end its own membership.
        const std::function<void()> tick = member->tick;
        tick();
    }
    group.firing = false;
    dropIfEmpty(&group);
}

void SharedTicks::leave(Group* group, quint64 id)
{
    std::erase_if(group->members, [id](const Member& member) { return member.id == id; });
    // During a firing the group must stay, because fire() is still walking it; fire() drops it
    // itself once its loop ends.
    if (!group->firing)
        dropIfEmpty(group);
}

void SharedTicks::dropIfEmpty(Group* group)
{
    if (!group->members.empty())
        return;
    // The timer goes with its group: no timer runs for an interval nobody polls at.
    groups_.remove_if([group](const Group& candidate) { return &candidate == group; });
}

} // namespace velantis

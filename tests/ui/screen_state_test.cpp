/*
 * Tests ScreenState's runAction and whileShown through ProbeState, a subclass whose action hands
 * out an AsyncResult per call for the test to resolve by hand. The fixture builds the state on a
 * screen widget and watches it through a QPointer, so a test can delete the screen and see the
 * state go with it. The tests follow busy, message and the sync count across an action, a start
 * refused while busy, and outcomes that arrive after the screen is gone.
 */
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/async_result.h"
#include "ui/screen_state.h"

namespace velantis {
namespace {

// Finishes normally when the outcome resolves to a null exception_ptr and rethrows the stored
// exception otherwise, so a resolved outcome becomes a succeeding or failing task.
QCoro::Task<void> outcomeOf(AsyncResult<std::exception_ptr> outcome)
{
    if (const std::exception_ptr error = co_await outcome)
        std::rethrow_exception(error);
}

// Passed to runAction to describe a failure: rethrows the error and answers its what() text; only
// exceptions derived from std::exception are caught here.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// A state with one awaited action whose calls the test settles, and a count of syncs.
class ProbeState final : public ScreenState {
public:
    explicit ProbeState(QWidget* screen) : ScreenState(screen) {}

    bool busy = false;
    std::optional<QString> message;
    int syncs = 0;
    int calls = 0;
    // One entry per call of the action, in call order, so pending[0] belongs to the first call.
    QList<AsyncResult<std::exception_ptr>> pending;
    // Writes where the test reads, not into the state: the state may be gone by then.
    QCoro::Task<void> act(std::optional<bool>* result = nullptr)
    {
        // Each call counts itself, records a fresh outcome and returns a task awaiting it;
        // runAction decides whether to call it, so calls shows whether a start was refused.
        const auto call = [this] {
            ++calls;
            pending.append(AsyncResult<std::exception_ptr>());
            return outcomeOf(pending.last());
        };
        // The tests expect runAction to set busy and clear message when it starts, and to put
        // describe's text in message on failure; succeeded is false both for a failure and for a
        // start refused while busy.
        const bool succeeded = co_await runAction(busy, message, call, &describe);
        if (result)
            *result = succeeded;
    }

    QCoro::Task<void> waitShown(AsyncResult<std::exception_ptr> outcome, std::optional<bool>* shown,
                                bool* threw)
    {
        try {
            *shown = co_await whileShown(outcomeOf(outcome));
        } catch (const std::exception&) {
            *threw = true;
        }
    }

protected:
    // One sync as an action starts and one as it settles.
    void sync() override { ++syncs; }
};

class ScreenStateTest : public ::testing::Test {
protected:
    QWidget* screen = new QWidget;
    QPointer<ProbeState> state = new ProbeState(screen);

    // A test that deletes the screen itself leaves it null, and deleting null does nothing.
    void TearDown() override { delete screen; }
};

TEST_F(ScreenStateTest, AnActionIsBusyUntilItSettlesAndASecondStartDoesNothing)
{
    state->message = QStringLiteral("old");
    std::optional<bool> first;
    std::optional<bool> second;
    state->act(&first);
    EXPECT_TRUE(state->busy);
    EXPECT_FALSE(state->message.has_value()) << "cleared when the action starts";
    EXPECT_EQ(state->syncs, 1);
    state->act(&second);
    EXPECT_EQ(state->calls, 1) << "a second start while busy does nothing";
    // The refused start answers false at once, without waiting.
    EXPECT_EQ(second, false);

    state->pending[0].resolve(std::make_exception_ptr(std::runtime_error("refused")));
    EXPECT_FALSE(state->busy);
    EXPECT_EQ(state->message, QStringLiteral("refused"));
    EXPECT_EQ(first, false);
    EXPECT_EQ(state->syncs, 2);

    std::optional<bool> third;
    state->act(&third);
    state->pending[1].resolve(nullptr);
    EXPECT_EQ(third, true);
    EXPECT_FALSE(state->message.has_value());
}

TEST_F(ScreenStateTest, NothingChangesOnceTheScreenIsGone)
{
    std::optional<bool> acted;
    state->act(&acted);
    AsyncResult<std::exception_ptr> waited;
    std::optional<bool> shown;
    bool threw = false;
    state->waitShown(waited, &shown, &threw);
    const AsyncResult<std::exception_ptr> action = state->pending[0];
    // Both the action and the whileShown wait are still pending when the screen and its state are
    // deleted.
    delete screen;
    screen = nullptr;
    EXPECT_TRUE(state.isNull());
    action.resolve(std::make_exception_ptr(std::runtime_error("late")));
    waited.resolve(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_EQ(acted, false);
    EXPECT_EQ(shown, false);
    EXPECT_FALSE(threw) << "a failure after the screen went reaches nobody";
}

TEST_F(ScreenStateTest, WhileShownPassesFailuresOnWhileTheScreenLives)
{
    for (const bool fails : {false, true}) {
        AsyncResult<std::exception_ptr> waited;
        std::optional<bool> shown;
        bool threw = false;
        state->waitShown(waited, &shown, &threw);
        waited.resolve(fails ? std::make_exception_ptr(std::runtime_error("x")) : nullptr);
        EXPECT_EQ(threw, fails);
        // On success shown holds whileShown's answer; on failure the exception is passed on before
        // shown is set.
        EXPECT_EQ(shown.has_value(), !fails);
    }
}

} // namespace
} // namespace velantis

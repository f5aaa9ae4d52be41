// The workflow run: levels in order, batches of ten in flight, one retry after 3 s, the abort, the
// skip and start-from modes, the status line with its 4 s clearing, and the friendly error wording.
#include <QHash>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>

#include "core/workflow/wf_execution_error.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "platform/transport_exception.h"
#include "support/debug_console.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/shared_state_reset.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Copies the gen_image blueprint and renames it to the uid, so status lines that list node names
// show uids, while log lines, which name the blueprint id, still say gen_image. The category lets
// a test make output nodes.
std::shared_ptr<WfNode> namedNode(const QString& uid, WfCat category = WfCat::ai)
{
    WfBlueprint blueprint = *WfBlueprint::byId(QStringLiteral("gen_image"));
    blueprint.name = uid;
    blueprint.category = category;
    return std::make_shared<WfNode>(uid, blueprint, QPointF(0, 0));
}

// Per node: how many event-loop turns an attempt takes before its remote work (a balance read) and
// in it, and the errors its first attempts throw. Like the node executor, an attempt asks the engine
// right before its remote work whether it may begin.
struct Script {
    // Lookups default to 0 turns before the remote work and 1 turn in it (see scriptedRun). Each
    // attempt takes the front entry of its node's failure list, if any.
    QHash<QString, int> turnsBeforeWork;
    QHash<QString, int> turns;
    QHash<QString, QList<std::exception_ptr>> failures;
    // Nodes whose run succeeds without leaving bytes.
    QStringList noBytes;
    // Nodes whose charge, at the end of their work, cannot be confirmed.
    QStringList unconfirmed;
    // Every attempt's uid, in start order; a retry appears again.
    QStringList started;
    // The attempts whose remote work began.
    QStringList worked;
    // For each start, how many attempts had ended before it.
    QList<int> endedAtStart;
    // ended counts attempts finished by any path, including refusal and failure; inFlight is the
    // current count and maxInFlight its peak.
    int ended = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    // Called synchronously during the start, before the first await, so a test can change the
    // graph at an exact point of the run.
    std::function<void(const QString&)> onStart;
};

// An attempt records its start, waits its pre-work turns, then asks beginWork. A refusal counts as
// ended and throws. Otherwise it works its turns, may report an unconfirmed charge, and counts
// itself ended before rethrowing a scripted failure. On success it leaves the uid's UTF-8 bytes as
// output.
QCoro::Task<void> scriptedRun(std::shared_ptr<Script> script, std::shared_ptr<WfNode> node)
{
    script->started.append(node->uid);
    script->endedAtStart.append(script->ended);
    // Incremented before the max so the peak includes this attempt.
    script->maxInFlight = std::max(script->maxInFlight, ++script->inFlight);
    if (script->onStart)
        script->onStart(node->uid);
    for (int turn = 0; turn < script->turnsBeforeWork.value(node->uid, 0); ++turn)
        co_await Clock::instance().delay(1ms);
    // A refused attempt is never added to worked, which is how the tests tell "started" from
    // "began its remote work".
    if (!WfRunEngine::instance().beginWork(node)) {
        --script->inFlight;
        ++script->ended;
        throw AppException(QStringLiteral("stopped before its work"));
    }
    script->worked.append(node->uid);
    for (int turn = 0; turn < script->turns.value(node->uid, 1); ++turn)
        co_await Clock::instance().delay(1ms);
    if (script->unconfirmed.contains(node->uid))
        WfRunEngine::instance().chargeNotConfirmed(node);
    --script->inFlight;
    ++script->ended;
    // operator[] inserts an empty list for a node with no scripted failures, so it simply
    // succeeds.
    auto& failures = script->failures[node->uid];
    if (!failures.isEmpty())
        std::rethrow_exception(failures.takeFirst());
    // A node listed in noBytes keeps whatever outputBytes it had before the run.
    if (!script->noBytes.contains(node->uid))
        node->outputBytes = node->uid.toUtf8();
}

// Every test drives the process-wide engine and graph. The scoped clock installs the virtual clock
// for the fixture's lifetime, and context is the receiver of each connection, so the connections
// go away with the fixture.
class WfRunEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds its own copy of the script's shared_ptr, so the script outlives any
        // attempt still in flight.
        engine.setExecutor([s = script](std::shared_ptr<WfNode> node) { return scriptedRun(s, node); });
        QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context,
                         [this](const QString& text) { statuses.append(text); });
        QObject::connect(&engine, &WfRunEngine::progressChanged, &context,
                         [this](double value) { progresses.append(value); });
    }

    // Each uid is connected to the next, which puts each one level deeper than the one before it.
    void addChain(const QStringList& uids)
    {
        for (const QString& uid : uids)
            graph.addNode(namedNode(uid));
        for (qsizetype i = 1; i < uids.size(); ++i)
            graph.addConnection({uids[i - 1], uids[i]});
    }

    // The waits of the engine itself: the executor's turns are 1 ms each.
    std::vector<long long> engineWaits() const
    {
        // Waits under 1 s are the executor's 1 ms turns and are dropped; the rest are truncated to
        // whole seconds, such as 3 for a retry and 4 for the status clearing.
        std::vector<long long> seconds;
        for (auto wait : clock.waits()) {
            if (wait >= 1s)
                seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        }
        return seconds;
    }

    QStringList statusesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& text : statuses) {
            if (text.startsWith(prefix))
                found.append(text);
        }
        return found;
    }

    test::VirtualClock clock;
    test::ScopedClock scoped{clock};
    WfRunEngine& engine = WfRunEngine::instance();
    WfState& graph = WfState::instance();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    QStringList statuses;
    QList<double> progresses;
    QObject context;
};

// With no connections, all 23 nodes form one level. Starts follow insertion order, at most ten run
// at once, and a batch starts only after the whole previous one has ended.
TEST_F(WfRunEngineTest, RunsALevelOf23InBatchesOfTen)
{
    QStringList names;
    for (int i = 0; i < 23; ++i) {
        names.append(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        graph.addNode(namedNode(names.last()));
    }

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(script->started, names);
    EXPECT_EQ(script->maxInFlight, 10);
    QList<int> expectedEnded;
    for (int i = 0; i < 23; ++i)
        expectedEnded.append(i < 10 ? 0 : i < 20 ? 10 : 20);
    EXPECT_EQ(script->endedAtStart, expectedEnded);
    EXPECT_EQ(statusesStartingWith(QStringLiteral("Đang xử lý")),
              QStringList{QStringLiteral("Đang xử lý (23 node): ") + names.join(QStringLiteral(", "))});
    EXPECT_EQ(
        statusesStartingWith(QStringLiteral("Song song ")),
        (QStringList{QStringLiteral("Song song 1-10/23: ") + names.mid(0, 10).join(QStringLiteral(", ")),
                     QStringLiteral("Song song 11-20/23: ") + names.mid(10, 10).join(QStringLiteral(", ")),
                     QStringLiteral("Song song 21-23/23: ") + names.mid(20).join(QStringLiteral(", "))}));
    for (const auto& node : graph.persistNodes()) {
        EXPECT_TRUE(node->done);
        EXPECT_FALSE(node->running);
    }
}

// The first output node in graph order with bytes gets the dialog. empty-out runs but leaves none,
// so out1 wins over out2. The handler at 356 shows that, when the final status arrives, the engine
// already reports not running with progress 1.0. One 4 s wait then blanks the status.
TEST_F(WfRunEngineTest, FinishedRunShowsTheFirstOutputWithBytesThenClearsAfterFourSeconds)
{
    addChain({QStringLiteral("a"), QStringLiteral("b")});
    graph.addNode(namedNode(QStringLiteral("empty-out"), WfCat::output));
    auto firstOut = namedNode(QStringLiteral("out1"), WfCat::output);
    firstOut->outputBytes = QByteArray("x");
    graph.addNode(firstOut);
    graph.addNode(namedNode(QStringLiteral("out2"), WfCat::output));
    // persistNodes keeps insertion order here, so last() is out2.
    graph.persistNodes().last()->outputBytes = QByteArray("y");
    script->noBytes = {QStringLiteral("empty-out")};
    std::optional<bool> runningAtEnd;
    std::optional<double> progressAtEnd;
    QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context, [&](const QString& text) {
        if (text == QStringLiteral("Workflow hoàn tất!")) {
            runningAtEnd = engine.isRunning();
            progressAtEnd = engine.progress();
        }
    });
    QSignalSpy dialogs(&engine, &WfRunEngine::resultDialogRequested);
    QSignalSpy animStarts(&engine, &WfRunEngine::flowAnimationStarted);
    QSignalSpy animStops(&engine, &WfRunEngine::flowAnimationStopped);

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(runningAtEnd, false);
    EXPECT_EQ(progressAtEnd, 1.0);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).value<std::shared_ptr<WfNode>>(), firstOut);
    EXPECT_EQ(animStarts.count(), 1);
    EXPECT_EQ(animStops.count(), 1);
    EXPECT_EQ(statuses.first(), QStringLiteral("Đang khởi động workflow..."));
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
    EXPECT_EQ(engineWaits(), std::vector<long long>{4});
    EXPECT_FALSE(engine.isRunning());
}

// One failure and then a success: the engine waits 3 s before the retry and 4 s before clearing.
// The console line names the blueprint id, not the uid, and shows the message with an "Exception:
// " prefix.
TEST_F(WfRunEngineTest, AFailingNodeIsRetriedThreeSecondsLater)
{
    addChain({QStringLiteral("a")});
    script->failures[QStringLiteral("a")] = {std::make_exception_ptr(AppException(QStringLiteral("boom")))};
    test::DebugConsole console;

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(script->started, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    EXPECT_EQ(engineWaits(), (std::vector<long long>{3, 4}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Đang thử lại: a...")));
    EXPECT_TRUE(
        console.lines().contains(QStringLiteral("Workflow node gen_image error, retrying: Exception: boom")));
    const auto node = graph.node(QStringLiteral("a"));
    EXPECT_TRUE(node->done);
    EXPECT_FALSE(node->error);
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
}

// Twelve nodes in one level all feed late. n03 fails both its attempt and its retry, which aborts
// the run. The rest of the first batch still runs to its end, including n05's retry, while n10,
// n11 and late never start and no dialog appears. The refusal carries the digits 500 yet stays
// unchanged in the final status, because execution errors pass unworded (see the failure-text test
// below).
TEST_F(WfRunEngineTest, TwoFailuresAbortTheRunButTheRestOfTheBatchFinishes)
{
    QStringList level;
    for (int i = 0; i < 12; ++i) {
        level.append(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        graph.addNode(namedNode(level.last()));
        graph.addConnection({level.last(), QStringLiteral("late")});
    }
    graph.addNode(namedNode(QStringLiteral("late")));
    const QString refusal = QStringLiteral("Không đủ credit: cần 500");
    script->failures[QStringLiteral("n03")] = {std::make_exception_ptr(WfExecutionError(refusal)),
                                               std::make_exception_ptr(WfExecutionError(refusal))};
    // A sibling that first fails after the abort: its retry text must not replace the error.
    script->turns[QStringLiteral("n05")] = 6;
    script->failures[QStringLiteral("n05")] = {std::make_exception_ptr(AppException(QStringLiteral("x")))};
    test::DebugConsole console;
    QSignalSpy dialogs(&engine, &WfRunEngine::resultDialogRequested);

    runTask(engine.runWorkflow(false));

    // The first batch in order, then the two retries: n03's, then n05's.
    QStringList expectedStarts = level.mid(0, 10);
    expectedStarts << QStringLiteral("n03") << QStringLiteral("n05");
    EXPECT_EQ(script->started, expectedStarts);
    for (int i = 0; i < 10; ++i) {
        const auto node = graph.node(level[i]);
        EXPECT_EQ(node->done, i != 3) << level[i].toStdString();
        EXPECT_EQ(node->error, i == 3) << level[i].toStdString();
        EXPECT_FALSE(node->running) << level[i].toStdString();
    }
    for (const QString& uid : {QStringLiteral("n10"), QStringLiteral("n11"), QStringLiteral("late")}) {
        EXPECT_FALSE(graph.node(uid)->running) << uid.toStdString();
        EXPECT_FALSE(graph.node(uid)->done) << uid.toStdString();
    }
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Lỗi tại n03: ") + refusal, QString()}));
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(console.lines().contains(QStringLiteral("Workflow node gen_image retry failed: Exception: ") +
                                         refusal));
}

// A node that already has bytes is marked done without starting and gets its own status line; b
// still runs even though its only predecessor was skipped.
TEST_F(WfRunEngineTest, SkipDoneRunsOnlyNodesWithoutBytes)
{
    addChain({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    graph.node(QStringLiteral("a"))->outputBytes = QByteArray("a");
    graph.node(QStringLiteral("c"))->outputBytes = QByteArray("c");

    runTask(engine.runWorkflow(true));

    EXPECT_EQ(script->started, QStringList{QStringLiteral("b")});
    EXPECT_EQ(statusesStartingWith(QStringLiteral("Bỏ qua: ")),
              (QStringList{QStringLiteral("Bỏ qua: a (đã có kết quả)"),
                           QStringLiteral("Bỏ qua: c (đã có kết quả)")}));
    for (const auto& node : graph.persistNodes())
        EXPECT_TRUE(node->done) << node->uid.toStdString();
}

// The levels are {a}, {b}, {c, c2} and {d}. Starting from c2 runs its whole level, so c runs too,
// and then d. Earlier levels are only marked done and get no bytes. With 5 nodes, progress goes
// 2/5 for the two marked up front, 4/5 after c and c2, and then 1.0.
TEST_F(WfRunEngineTest, RunFromANodeMarksEarlierLevelsDoneAndRunsItsWholeLevelOn)
{
    addChain({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    graph.addNode(namedNode(QStringLiteral("c2")));
    graph.addConnection({QStringLiteral("b"), QStringLiteral("c2")});

    runTask(engine.runWorkflow(false, QStringLiteral("c2")));

    EXPECT_EQ(script->started, (QStringList{QStringLiteral("c"), QStringLiteral("c2"), QStringLiteral("d")}));
    EXPECT_TRUE(graph.node(QStringLiteral("a"))->done);
    EXPECT_FALSE(graph.node(QStringLiteral("a"))->outputBytes.has_value());
    EXPECT_EQ(progresses, (QList<double>{2.0 / 5, 4.0 / 5, 1.0}));
}

// A node taken off the canvas before its turn never starts, so it is never charged, whether its turn
// was in a later level or in a later batch of the level that runs.
TEST_F(WfRunEngineTest, ANodeRemovedBeforeItsTurnNeverStarts)
{
    // In "later level" b waits behind a in a chain. In "later batch" n11 is the twelfth node of
    // one level, so it falls in the second batch of ten.
    struct Case {
        const char* name;
        int levelSize;
        QString removed;
    };
    for (const Case& c :
         {Case{"later level", 1, QStringLiteral("b")}, Case{"later batch", 12, QStringLiteral("n11")}}) {
        SCOPED_TRACE(c.name);
        graph.resetForTests();
        script->started.clear();
        statuses.clear();
        if (c.levelSize == 1) {
            addChain({QStringLiteral("a"), QStringLiteral("b")});
        } else {
            for (int i = 0; i < c.levelSize; ++i)
                graph.addNode(namedNode(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0'))));
        }
        const std::shared_ptr<WfNode> removed = graph.node(c.removed);
        // The target is removed while the first node starts, before the target's own turn.
        script->onStart = [this, &c](const QString& uid) {
            if (uid == QStringLiteral("a") || uid == QStringLiteral("n00"))
                graph.removeNode(c.removed);
        };

        runTask(engine.runWorkflow(false));

        EXPECT_FALSE(script->started.contains(c.removed));
        // The later-batch case starts the 11 nodes that remain of 12.
        EXPECT_EQ(script->started.size(), c.levelSize == 1 ? 1 : 11);
        // The pointer kept from before the removal shows that the engine never touched its flags
        // or bytes.
        EXPECT_FALSE(removed->running || removed->done || removed->outputBytes.has_value());
        EXPECT_EQ(statuses.mid(statuses.size() - 2),
                  (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
    }
}

// One removed while it runs ends on its own; a failure of it is not retried and does not stop the run.
TEST_F(WfRunEngineTest, ANodeRemovedWhileItRunsIsNotRetriedAndTheRunGoesOn)
{
    // b has no connection, so it shares level 0 with a. It is removed as it starts and fails after
    // two turns. Its failure brings no 3 s retry wait, and c in the next level still runs.
    addChain({QStringLiteral("a"), QStringLiteral("c")});
    graph.addNode(namedNode(QStringLiteral("b")));
    script->turns[QStringLiteral("b")] = 2;
    script->failures[QStringLiteral("b")] = {std::make_exception_ptr(AppException(QStringLiteral("boom")))};
    script->onStart = [this](const QString& uid) {
        if (uid == QStringLiteral("b"))
            graph.removeNode(QStringLiteral("b"));
    };

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(script->started, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(engineWaits(), std::vector<long long>{4}) << "no retry delay";
    EXPECT_FALSE(statuses.contains(QStringLiteral("Đang thử lại: b...")));
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
}

// "Xóa tất cả" and opening another workflow both put a new graph in place: the old one's run stops as
// an abort does, its later levels never start and a failed node of it is not retried.
TEST_F(WfRunEngineTest, ClearingOrOpeningAnotherWorkflowEndsTheRun)
{
    struct Case {
        const char* name;
        std::function<void(WfState&)> change;
    };
    // Both changes replace the graph while s is still in flight: one by clearing everything, one
    // by opening another workflow.
    const Case cases[] = {
        {"clear", [](WfState& g) { g.clearAll(); }},
        {"open",
         [](WfState& g) {
             g.replaceGraph({namedNode(QStringLiteral("other"))}, {}, QStringLiteral("w2"),
                            QStringLiteral("Khác"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.resetForTests();
        script->started.clear();
        statuses.clear();
        // The waits are cleared so that each case's engineWaits sees only its own run.
        clock.clearWaits();
        // s, started first, is in flight when the graph changes; it fails afterwards.
        graph.addNode(namedNode(QStringLiteral("s")));
        // s and a both have no predecessor and so share level 0. a starts second and makes the
        // change during its start. s fails only after that, and its attempt is not retried, which
        // is why the starts stay at s and a.
        addChain({QStringLiteral("a"), QStringLiteral("b")});
        script->turns[QStringLiteral("s")] = 3;
        script->failures[QStringLiteral("s")] = {std::make_exception_ptr(AppException(QStringLiteral("x")))};
        script->onStart = [this, &c](const QString& uid) {
            if (uid == QStringLiteral("a"))
                c.change(graph);
        };
        QSignalSpy dialogs(&engine, &WfRunEngine::resultDialogRequested);
        QSignalSpy animStops(&engine, &WfRunEngine::flowAnimationStopped);

        runTask(engine.runWorkflow(false));

        EXPECT_EQ(script->started, (QStringList{QStringLiteral("s"), QStringLiteral("a")}));
        EXPECT_FALSE(engine.isRunning());
        EXPECT_EQ(dialogs.count(), 0);
        // The run stops once: one animation stop, no dialog, the graph-changed text, and then a 4
        // s clearing.
        EXPECT_EQ(animStops.count(), 1);
        EXPECT_EQ(engineWaits(), std::vector<long long>{4});
        EXPECT_EQ(statuses.mid(statuses.size() - 2),
                  (QStringList{WfRunEngine::graphChangedText(), QString()}));
        EXPECT_EQ(WfRunEngine::graphChangedText(), QStringLiteral("Đã dừng: workflow đã thay đổi"));
    }
}

// A run stopped by a change of the graph is over for the screen at once, names the paid steps whose
// work began and may still be charged, and lets no new run start until its steps have ended. A step
// still before its remote work then starts none.
TEST_F(WfRunEngineTest, AStopByAChangeOfTheGraphIsOverAtOnceButANewRunWaitsForItsStepsInFlight)
{
    // p1 and f are still at work when p2 has ended, and p3 still reads its balance; p1, p2 and p3 are
    // paid.
    for (const QString& uid :
         {QStringLiteral("p1"), QStringLiteral("f"), QStringLiteral("p2"), QStringLiteral("p3")})
        graph.addNode(namedNode(uid));
    addChain({QStringLiteral("x"), QStringLiteral("y")});
    // p1, f and x work for 10 turns, while p2 works 1, so p2 ends first. p3 spends 5 turns before
    // its work, so when the graph is cleared it has not yet asked beginWork.
    script->turns = {{QStringLiteral("p1"), 10}, {QStringLiteral("f"), 10}, {QStringLiteral("x"), 10}};
    script->turnsBeforeWork = {{QStringLiteral("p3"), 5}};
    // The second argument decides which nodes count as paid: here, uids starting with 'p'.
    engine.setExecutor([s = script](std::shared_ptr<WfNode> node) { return scriptedRun(s, node); },
                       [](const WfNode& node) { return node.uid.startsWith(QLatin1Char('p')); });
    QSignalSpy animStops(&engine, &WfRunEngine::flowAnimationStopped);
    QSignalSpy runningChanges(&engine, &WfRunEngine::runningChanged);

    struct AtStop {
        bool running = true;
        bool windingDown = false;
        int animStops = 0;
        QString status;
        bool refusedOnEmptyGraph = true;
        bool refusedWithNodes = false;
        QString statusAfterAsking;
        bool laterRunReady = false;
        QString statusAfterPress;
    };
    std::optional<AtStop> seen;
    // Fires once, on the first report that p2 is done. The later reports, including the ones the
    // handler's own graph changes may cause, are ignored through seen.
    QObject::connect(&engine, &WfRunEngine::nodeFlagsChanged, &context, [&](const QString& uid) {
        if (uid != QStringLiteral("p2") || !graph.node(uid) || !graph.node(uid)->done || seen)
            return;
        graph.clearAll();
        seen.emplace();
        seen->running = engine.isRunning();
        seen->windingDown = engine.isWindingDown();
        seen->animStops = int(animStops.count());
        seen->status = engine.statusText();
        // The question is put to the engine twice, once on the empty graph and once after a node
        // is added, so the answer is shown to depend on there being something to start.
        seen->refusedOnEmptyGraph = engine.refusesNewRun();
        graph.addNode(namedNode(QStringLiteral("later")));
        seen->refusedWithNodes = engine.refusesNewRun();
        seen->statusAfterAsking = engine.statusText();
        // A press while steps are still in flight returns an already finished task and only
        // changes the status text.
        seen->laterRunReady = engine.runWorkflow(false).isReady();
        seen->statusAfterPress = engine.statusText();
    });

    runTask(engine.runWorkflow(false));

    ASSERT_TRUE(seen.has_value());
    EXPECT_FALSE(seen->running);
    EXPECT_TRUE(seen->windingDown);
    EXPECT_EQ(seen->animStops, 1);
    // Only p1 is named: f is not paid, p2 has ended, and p3 has not begun its remote work.
    EXPECT_EQ(seen->status, QStringLiteral("Đã dừng: workflow đã thay đổi. Bước đang chạy (p1) nếu hoàn "
                                           "tất sẽ được tính xu."));
    EXPECT_FALSE(seen->refusedOnEmptyGraph) << "an empty graph has nothing to start";
    EXPECT_TRUE(seen->refusedWithNodes);
    EXPECT_EQ(seen->statusAfterAsking, seen->status) << "asking says nothing; a press does";
    EXPECT_TRUE(seen->laterRunReady);
    EXPECT_EQ(seen->statusAfterPress,
              QStringLiteral("Đang chờ bước trước kết thúc, vui lòng thử lại sau giây lát."));
    EXPECT_FALSE(script->started.contains(QStringLiteral("later")));
    EXPECT_FALSE(script->started.contains(QStringLiteral("y")));
    EXPECT_TRUE(script->started.contains(QStringLiteral("p3")));
    EXPECT_FALSE(script->worked.contains(QStringLiteral("p3"))) << "stopped before its work began";
    // The steps in flight went on to their end, and nothing told of the run once more.
    EXPECT_EQ(script->ended, script->started.size());
    EXPECT_EQ(animStops.count(), 1);
    EXPECT_EQ(runningChanges.count(), 2);
    EXPECT_EQ(statuses.last(), QString());

    // Once they have ended, a run starts again.
    EXPECT_FALSE(engine.isWindingDown());
    runTask(engine.runWorkflow(false));
    EXPECT_TRUE(script->started.contains(QStringLiteral("later")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Workflow hoàn tất!")));
}

// Only a step in flight of a run that goes on may begin its remote work: a node of no run (before any,
// beside one, or once its own has ended, as after a reset) begins nothing.
TEST_F(WfRunEngineTest, BeginWorkRefusesANodeOutsideAnyRun)
{
    addChain({QStringLiteral("a")});
    const std::shared_ptr<WfNode> a = graph.node(QStringLiteral("a"));
    const std::shared_ptr<WfNode> stranger = namedNode(QStringLiteral("stranger"));
    EXPECT_FALSE(engine.beginWork(a)) << "before any run";
    std::optional<bool> strangerBegan;
    // The hook runs inside a's start, so the stranger asks while a run is live.
    script->onStart = [&](const QString&) { strangerBegan = engine.beginWork(stranger); };

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(script->worked, QStringList{QStringLiteral("a")}) << "the run's own step begins";
    EXPECT_EQ(strangerBegan, false) << "a node of no run, beside a run";
    EXPECT_FALSE(engine.beginWork(a)) << "once its run has ended";
}

// A run stopped because its user left holds back no run of the next session: that one starts at once,
// and when the old run's step comes back (its charge not confirmed), the old run's end changes
// nothing of the new one: its running flag, its status, its last words.
TEST_F(WfRunEngineTest, ANewSessionsFirstRunStartsAtOnceAndTheOldRunsEndLeavesItAlone)
{
    engine.setSignedInUser(QStringLiteral("user-b"));
    graph.addNode(namedNode(QStringLiteral("b1")));
    // b1 is still in flight, its charge left unconfirmed, when user B signs out and user A signs
    // in during b1's start. A's run is started right there, while b1 is still running.
    script->turns = {{QStringLiteral("b1"), 20}, {QStringLiteral("a1"), 40}};
    script->unconfirmed = {QStringLiteral("b1")};
    std::optional<QCoro::Task<void>> runOfA;
    script->onStart = [&](const QString& uid) {
        if (uid != QStringLiteral("b1"))
            return;
        // Signing out with an empty user, then in as another, is what stops B's run.
        engine.setSignedInUser(QString());
        engine.setSignedInUser(QStringLiteral("user-a"));
        graph.addNode(namedNode(QStringLiteral("a1")));
        runOfA.emplace(engine.runWorkflow(false));
    };
    QList<bool> runningChanges;
    QObject::connect(&engine, &WfRunEngine::runningChanged, &context,
                     [&](bool running) { runningChanges.append(running); });

    runTask(engine.runWorkflow(false));

    // B's run has ended, its step with it; A's goes on.
    ASSERT_TRUE(runOfA.has_value());
    EXPECT_EQ(script->started, (QStringList{QStringLiteral("b1"), QStringLiteral("a1")}));
    EXPECT_FALSE(engine.isWindingDown());
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.statusText(), QStringLiteral("Song song 1-1/1: a1"));
    // true and false are B's start and its stop on sign-out, and the last true is A's start. When
    // b1 actually returns later, no further change is emitted, and A's batch line is still the
    // status.
    EXPECT_EQ(runningChanges, (QList<bool>{true, false, true}));

    runTask(std::move(*runOfA));
    EXPECT_EQ(runningChanges, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
    EXPECT_FALSE(statuses.join(QLatin1Char('|')).contains(QStringLiteral("Chưa xác nhận")))
        << "B's unconfirmed charge is not A's run's";
}

// Without an executor a run would do nothing and say nothing: it says so, and the log tells why.
TEST_F(WfRunEngineTest, ARunWithNoExecutorRunsNothingAndSaysSo)
{
    // An empty executor: the run starts nothing, shows one message, clears it after 4 s and logs
    // the reason.
    engine.setExecutor({});
    graph.addNode(namedNode(QStringLiteral("a")));
    test::LogCapture log;

    runTask(engine.runWorkflow(false));

    EXPECT_TRUE(script->started.isEmpty());
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("Không chạy được workflow. Vui lòng khởi động lại ứng dụng."),
                           QString()}));
    EXPECT_EQ(engineWaits(), std::vector<long long>{4});
    EXPECT_FALSE(log.lineContaining(QStringLiteral("no node executor")).isEmpty())
        << log.lines().join('\n').toStdString();
}

// The test harness resets the shared engine between tests; the next test finds the program's own node
// execution in place, not an engine that silently runs nothing.
TEST_F(WfRunEngineTest, AResetOfTheSharedStateLeavesTheProgramsExecutionInPlace)
{
    // The reset puts back the program's own executor, so the scripted one sees no start, yet the
    // prompt node still completes.
    test::SharedStateReset::resetAll();
    // The reset uninstalls the test's clock too.
    Clock::setInstance(&clock);
    statuses.clear();
    // The process-wide create checks uid clashes against the shared graph before the node is added
    // to it.
    auto prompt = WfNode::create(*WfBlueprint::byId(QStringLiteral("text_prompt")), {0, 0});
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("Áo đỏ"));
    graph.addNode(prompt);

    runTask(engine.runWorkflow(false));

    EXPECT_TRUE(prompt->done);
    EXPECT_TRUE(script->started.isEmpty()) << "the scripted executor is gone with the reset";
    EXPECT_TRUE(statuses.contains(QStringLiteral("Workflow hoàn tất!"))) << statuses.join('|').toStdString();
}

TEST_F(WfRunEngineTest, AStartWhileRunningDoesNothing)
{
    addChain({QStringLiteral("a"), QStringLiteral("b")});
    auto first = engine.runWorkflow(false);
    ASSERT_TRUE(engine.isRunning());

    // The second call returns an already finished task. Its skipDone argument has no effect and no
    // second start message appears.
    auto second = engine.runWorkflow(true);
    EXPECT_TRUE(second.isReady());
    runTask(std::move(first));

    EXPECT_EQ(script->started, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(statuses.count(QStringLiteral("Đang khởi động workflow...")), 1);
}

TEST_F(WfRunEngineTest, AnEmptyGraphStartsNothing)
{
    // An empty graph emits no status at all, so there is no clearing either.
    auto task = engine.runWorkflow(false);
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(engine.isRunning());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(WfRunEngineTest, AnEarlierRunsClearingNeverBlanksANewerRun)
{
    addChain({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    std::optional<QCoro::Task<void>> newer;
    // The newer run starts from inside the first run's completion status. The first run's 4 s
    // clearing must not blank the newer run's text: after the first end there is exactly one empty
    // status, and it comes last, after the newer run's completion.
    QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context, [&](const QString& text) {
        if (text == QStringLiteral("Workflow hoàn tất!") && !newer)
            newer.emplace(engine.runWorkflow(false));
    });

    runTask(engine.runWorkflow(false));
    ASSERT_TRUE(newer.has_value());
    runTask(std::move(*newer));

    const qsizetype firstEnd = statuses.indexOf(QStringLiteral("Workflow hoàn tất!"));
    const QStringList afterFirst = statuses.mid(firstEnd + 1);
    EXPECT_EQ(afterFirst.count(QString()), 1);
    EXPECT_EQ(afterFirst.last(), QString());
    EXPECT_EQ(afterFirst.at(afterFirst.size() - 2), QStringLiteral("Workflow hoàn tất!"));
    // a, b and c, once in each run.
    EXPECT_EQ(script->started.size(), 6);
}

// One run and the flag changes it announces, in order: the node's uid with the flags it then has
// (R running, D done, E failed), or "*" for a change of several nodes at once.
struct FlagCase {
    // Each entry of announced is either the uid followed by ':' and its current flags, or "*".
    const char* label = "";
    QStringList chain = {};
    // Instead of a chain: one level of that many nodes, n00 on.
    int level = 0;
    // Nodes that hold bytes before the run, and nodes whose every attempt fails.
    QStringList withBytes = {};
    QStringList failing = {};
    bool skipDone = false;
    std::optional<QString> startFrom = std::nullopt;
    QStringList announced = {};
};

void PrintTo(const FlagCase& c, std::ostream* out)
{
    *out << c.label;
}

// The suffix lets the same helper build expected entries, such as ":R" or ":D".
QStringList levelOf(int count, const QString& suffix)
{
    QStringList uids;
    for (int i = 0; i < count; ++i)
        uids.append(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')) + suffix);
    return uids;
}

// Reuses the scripted-run fixture and adds a FlagCase parameter.
class WfRunEngineFlagSignals : public WfRunEngineTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(WfRunEngineFlagSignals, EachChangeNamesItsNodeOrNoneForMany)
{
    const FlagCase& c = GetParam();
    addChain(c.chain);
    for (const QString& uid : levelOf(c.level, QString()))
        graph.addNode(namedNode(uid));
    for (const QString& uid : c.withBytes)
        graph.node(uid)->outputBytes = uid.toUtf8();
    for (const QString& uid : c.failing) {
        script->failures[uid] = {std::make_exception_ptr(AppException(QStringLiteral("x"))),
                                 std::make_exception_ptr(AppException(QStringLiteral("x")))};
    }
    QStringList announced;
    // An empty uid means several nodes changed at once. Otherwise the node's flags are read as
    // they stand when the signal arrives, so every named uid must still be in the graph.
    QObject::connect(&engine, &WfRunEngine::nodeFlagsChanged, &context, [&](const QString& uid) {
        if (uid.isEmpty()) {
            announced.append(QStringLiteral("*"));
            return;
        }
        const auto node = graph.node(uid);
        ASSERT_TRUE(node) << uid.toStdString();
        announced.append(uid + QLatin1Char(':') + (node->running ? QStringLiteral("R") : QString()) +
                         (node->done ? QStringLiteral("D") : QString()) +
                         (node->error ? QStringLiteral("E") : QString()));
    });
    test::DebugConsole console;

    runTask(engine.runWorkflow(c.skipDone, c.startFrom));

    EXPECT_EQ(announced, c.announced);
}

// The whole level of 11 is marked running at the start, the first batch's nine others end done,
// and n00 ends failed. n10, which never started, is cleared to no flags at the end.
QStringList abortedLevelAnnounced()
{
    QStringList announced{QStringLiteral("*")};
    for (const QString& uid : levelOf(11, QStringLiteral(":R")))
        announced.append(uid);
    announced.append(levelOf(10, QStringLiteral(":D")).mid(1));
    announced << QStringLiteral("n00:E") << QStringLiteral("n10:");
    return announced;
}

// Each run opens with one "*". skipDone marks a done without ever marking it running. startFrom
// adds a second "*" for the earlier levels it marks done. A retry announces no new running state,
// and once a fails, b is never announced.
INSTANTIATE_TEST_SUITE_P(
    WfRun, WfRunEngineFlagSignals,
    ::testing::Values(
        FlagCase{.label = "chain", .chain = {"a", "b"}, .announced = {"*", "a:R", "a:D", "b:R", "b:D"}},
        FlagCase{.label = "skipDone",
                 .chain = {"a", "b"},
                 .withBytes = {"a"},
                 .skipDone = true,
                 .announced = {"*", "a:D", "b:R", "b:D"}},
        FlagCase{.label = "startFrom",
                 .chain = {"a", "b", "c"},
                 .startFrom = QStringLiteral("b"),
                 .announced = {"*", "*", "b:R", "b:D", "c:R", "c:D"}},
        FlagCase{
            .label = "retryFails", .chain = {"a", "b"}, .failing = {"a"}, .announced = {"*", "a:R", "a:E"}},
        // The second batch of eleven never starts once the first fails: its node is cleared at the end.
        FlagCase{.label = "abortClearsTheBatchNeverStarted",
                 .level = 11,
                 .failing = {"n00"},
                 .announced = abortedLevelAnnounced()}),
    [](const ::testing::TestParamInfo<FlagCase>& param) { return std::string(param.param.label); });

// printed is the text as the error prints itself; shown is the wording expected for the status
// line.
struct FriendlyCase {
    const char* label;
    QString printed;
    QString shown;
};

void PrintTo(const FriendlyCase& c, std::ostream* out)
{
    *out << c.label;
}

class WfRunEngineFriendlyError : public ::testing::TestWithParam<FriendlyCase> {};

TEST_P(WfRunEngineFriendlyError, WordsTheErrorForTheStatus)
{
    EXPECT_EQ(WfRunEngine::friendlyError(GetParam().printed), GetParam().shown);
}

// The wording shared by every row that maps to a busy server.
const QString busy = QStringLiteral("Máy chủ AI đang bận - vui lòng thử lại sau");

// The rows fix the precedence. The prefix is removed first (FormatException's before the plain
// one). Time-out and connection wording beat any status digits. A 5xx status anywhere in the text
// gives busy, and busy beats 422. 422 and 403 have their own wording. Matching is case-sensitive.
// Digits that belong to a port, a path or a host are not a status. Text longer than 100 characters
// is cut to 100 plus "...".
INSTANTIATE_TEST_SUITE_P(
    WfTexts, WfRunEngineFriendlyError,
    ::testing::Values(
        FriendlyCase{"PrefixRemoved", QStringLiteral("Exception: Kết quả rỗng"),
                     QStringLiteral("Kết quả rỗng")},
        FriendlyCase{"FormatPrefixFirst", QStringLiteral("FormatException: Exception: bad"),
                     QStringLiteral("bad")},
        FriendlyCase{"TimeoutBeatsStatus", QStringLiteral("TimeoutException after 500 ms"),
                     QStringLiteral("Hết thời gian chờ - vui lòng thử lại")},
        FriendlyCase{"TimedOut", QStringLiteral("Exception: request timed out"),
                     QStringLiteral("Hết thời gian chờ - vui lòng thử lại")},
        FriendlyCase{"SocketBeatsStatus", QStringLiteral("SocketException (errno 104) 503"),
                     QStringLiteral("Mất kết nối mạng - kiểm tra internet")},
        FriendlyCase{"Refused", QStringLiteral("Connection refused"),
                     QStringLiteral("Mất kết nối mạng - kiểm tra internet")},
        // The prefix removal takes "Exception: " out of "SocketException: " too.
        FriendlyCase{"PrefixCutFromSocket", QStringLiteral("SocketException: 503"), busy},
        FriendlyCase{"DigitsAnywhere", QStringLiteral("Exception: cần 500 credit"), busy},
        FriendlyCase{"BusyBeatsInvalid", QStringLiteral("HTTP 502 after 422"), busy},
        FriendlyCase{"Invalid", QStringLiteral("HTTP 422"),
                     QStringLiteral("Dữ liệu gửi lên không hợp lệ - kiểm tra đầu vào")},
        FriendlyCase{"Forbidden", QStringLiteral("HTTP 403"),
                     QStringLiteral("Không có quyền truy cập - liên hệ hỗ trợ")},
        FriendlyCase{"CaseSensitive", QStringLiteral("Poll Failed"), QStringLiteral("Poll Failed")},
        FriendlyCase{"Poll", QStringLiteral("Exception: poll timeout"),
                     QStringLiteral("Xử lý quá lâu - vui lòng thử lại")},
        // Digits inside an address are no status; a status beside one still counts.
        FriendlyCase{"PortIsNoStatus",
                     QStringLiteral("Exception: upload to http://127.0.0.1:50300/v1 failed"),
                     QStringLiteral("upload to http://127.0.0.1:50300/v1 failed")},
        FriendlyCase{"PathIsNoStatus", QStringLiteral("GET https://img.example/403/a.jpg failed"),
                     QStringLiteral("GET https://img.example/403/a.jpg failed")},
        FriendlyCase{"HostAndPortIsNoStatus", QStringLiteral("no answer from 10.0.0.5:50300"),
                     QStringLiteral("no answer from 10.0.0.5:50300")},
        FriendlyCase{"StatusBesideAnAddress", QStringLiteral("HTTP 503 from http://127.0.0.1:8080/x"), busy},
        FriendlyCase{"Exactly100", QString(100, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
        FriendlyCase{"CutAt100", QString(150, QLatin1Char('y')),
                     QString(100, QLatin1Char('y')) + QStringLiteral("...")}),
    [](const ::testing::TestParamInfo<FriendlyCase>& param) { return std::string(param.param.label); });

// An execution error's message passes through unchanged even when it holds 500, while a plain app
// error's text is worded like a printed one.
TEST(WfRunEngineFailureText, ExecutionMessagesPassUnchangedAndServiceErrorsAreWorded)
{
    EXPECT_EQ(WfRunEngine::failureText(
                  std::make_exception_ptr(WfExecutionError(QStringLiteral("Số dư 500 không đủ")))),
              QStringLiteral("Số dư 500 không đủ"));
    EXPECT_EQ(WfRunEngine::failureText(std::make_exception_ptr(AppException(QStringLiteral("HTTP 500")))),
              busy);
}

// A failure that tells its kind is worded by the kind and the status, never by the digits of its text.
TEST(WfRunEngineFailureText, TheKindOfAFailureDecidesBeforeItsText)
{
    using Kind = TransportException::Kind;
    // Each case builds a TransportException from a kind, a status and an optional message. The
    // kind chooses the wording: NoConnection ignores a port in its message, and the
    // missing-network-module text has its own wording. Status 5xx gives busy, while 422 and 401
    // have their own wording. 400 and 404 show their message as is, even when its body holds busy
    // digits. BadAnswer gives a generic retry text.
    struct Case {
        const char* name;
        TransportException error;
        QString shown;
    };
    const QString noConnection = QStringLiteral("Mất kết nối mạng - kiểm tra internet");
    const Case cases[] = {
        {"refused", TransportException(Kind::NoConnection), noConnection},
        {"refused, the message naming a port",
         TransportException(Kind::NoConnection, 0, QStringLiteral("refused by 127.0.0.1:50300")),
         noConnection},
        {"no network module",
         TransportException(Kind::NoConnection, 0, TransportException::kNetworkModuleMissingText),
         QStringLiteral("Thiếu thành phần mạng của Velantis (net.so). Vui lòng cài đặt lại.")},
        {"time-out", TransportException(Kind::Timeout),
         QStringLiteral("Hết thời gian chờ - vui lòng thử lại")},
        {"server error", TransportException(Kind::Status, 500, QStringLiteral("zarvo image error 500: x")),
         busy},
        {"gateway time-out", TransportException(Kind::Status, 504, QStringLiteral("video error 504")), busy},
        {"invalid input",
         TransportException(Kind::Status, 422, QStringLiteral("motion/generate error 422: x")),
         QStringLiteral("Dữ liệu gửi lên không hợp lệ - kiểm tra đầu vào")},
        {"refused key", TransportException(Kind::Status, 401, QStringLiteral("Groq API error 401")),
         QStringLiteral("Không có quyền truy cập - liên hệ hỗ trợ")},
        {"a body holding busy digits",
         TransportException(Kind::Status, 400, QStringLiteral("zarvo image error 400: retry 503")),
         QStringLiteral("zarvo image error 400: retry 503")},
        {"not found", TransportException(Kind::Status, 404, QStringLiteral("Download error 404")),
         QStringLiteral("Download error 404")},
        {"unreadable answer", TransportException(Kind::BadAnswer),
         QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WfRunEngine::failureText(std::make_exception_ptr(c.error)), c.shown) << c.name;
}

} // namespace
} // namespace velantis

// The process-wide workflow graph: the level split a run executes, the change signal on every edit,
// the unsaved flag that only its owners move, and nodes that outlive their removal from the graph.
#include <QSignalSpy>
#include <QStringList>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "core/workflow/wf_state.h"

namespace velantis {
namespace {

// Defaults to `gen_image`, so the level and edit tests need not care about node types.
std::shared_ptr<WfNode> plainNode(const QString& uid, const char* type = "gen_image")
{
    return std::make_shared<WfNode>(uid, *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(0, 0));
}

// A graph written as node uids and "from>to" wires; levels written as "A,B|C".
struct LevelCase {
    const char* label;
    QStringList nodes;
    QStringList wires;
    // Expected result, for example "A,D|B|C": uids within a level are joined by commas and levels
    // by bars; an empty graph gives the empty string.
    const char* levels;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << c.label;
}

// Renders levels in the same format as `LevelCase::levels`. For example, [[A,D],[B],[C]] becomes
// "A,D|B|C" and an empty list becomes "". The order inside each level is kept, so the cases also
// check ordering.
QString levelsText(const QList<QList<WfState::NodePtr>>& levels)
{
    QStringList parts;
    for (const auto& level : levels) {
        QStringList uids;
        for (const auto& node : level)
            uids << node->uid;
        parts << uids.join(',');
    }
    return parts.join('|');
}

class WfStateLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(WfStateLevels, SplitsTheGraphIntoLevels)
{
    const LevelCase& c = GetParam();
    WfState state;
    for (const QString& uid : c.nodes)
        state.addNode(plainNode(uid));
    for (const QString& wire : c.wires) {
        // "A>B" splits into ["A","B"], giving from and to in that order.
        const QStringList ends = wire.split('>');
        state.addConnection({ends[0], ends[1]});
    }
    // Snapshots taken before the split so that the test can show `topoLevels` leaves the stored
    // nodes and wires untouched.
    const auto nodesBefore = state.persistNodes();
    const auto connsBefore = state.persistConns();

    const auto levels = state.topoLevels();

    EXPECT_EQ(levelsText(levels), QString::fromUtf8(c.levels));
    // The run works on the graph's own nodes, so their results land in the graph.
    for (const auto& level : levels) {
        for (const auto& node : level)
            EXPECT_EQ(node, state.node(node->uid));
    }
    EXPECT_EQ(state.persistNodes(), nodesBefore);
    EXPECT_EQ(state.persistConns(), connsBefore);
}

// As the cases show, the first level follows node-list order, while later levels follow wire order
// ("diamondWiredRightFirst" gives C,B). Nodes that never become free, whether in a cycle, behind a
// cycle, on a self-wire or behind a wire from a missing uid, end in one final level in node-list
// order. A wire to a missing uid is ignored. A duplicated wire still frees its target once its
// parent is done, and a child waits for every parent.
INSTANTIATE_TEST_SUITE_P(
    WfGraphs, WfStateLevels,
    ::testing::Values(
        LevelCase{"empty", {}, {}, ""}, LevelCase{"chain", {"A", "B", "C"}, {"A>B", "B>C"}, "A|B|C"},
        LevelCase{"chainListedBackwards", {"C", "B", "A"}, {"A>B", "B>C"}, "A|B|C"},
        LevelCase{"loneNodeInFirstLevel", {"A", "B", "C", "D"}, {"A>B", "B>C"}, "A,D|B|C"},
        LevelCase{"diamond", {"A", "B", "C", "D"}, {"A>B", "A>C", "B>D", "C>D"}, "A|B,C|D"},
        LevelCase{"diamondWiredRightFirst", {"A", "B", "C", "D"}, {"A>C", "A>B", "B>D", "C>D"}, "A|C,B|D"},
        LevelCase{"childWaitsForItsLastParent", {"A", "B", "C"}, {"A>C", "A>B", "B>C"}, "A|B|C"},
        LevelCase{"cycleAfterRoot", {"A", "B", "C"}, {"A>B", "B>C", "C>B"}, "A|B,C"},
        LevelCase{"cycleInNodeListOrder", {"A", "C", "B"}, {"A>B", "B>C", "C>B"}, "A|C,B"},
        LevelCase{"downstreamOfCycle", {"D", "A", "B", "C"}, {"A>B", "B>A", "B>C"}, "D|A,B,C"},
        LevelCase{"selfWire", {"A", "B"}, {"A>A"}, "B|A"},
        LevelCase{"missingSource", {"A", "B", "C"}, {"X>B", "B>C"}, "A|B,C"},
        LevelCase{"missingTarget", {"A", "B"}, {"A>X", "A>B"}, "A|B"},
        LevelCase{"duplicateWire", {"A", "B"}, {"A>B", "A>B"}, "A|B"},
        LevelCase{"duplicateWireAndSecondParent", {"A", "B", "C"}, {"A>B", "A>B", "C>B"}, "A,C|B"},
        LevelCase{"onlyCycle", {"A", "B"}, {"A>B", "B>A"}, "A,B"},
        LevelCase{"fanOutKeepsWireOrder", {"R", "A", "B", "C"}, {"R>C", "R>A", "R>B"}, "R|C,A,B"},
        LevelCase{"fanInWaitsForAll", {"S", "A", "B", "C"}, {"A>S", "B>S", "C>A"}, "B,C|A|S"}),
    [](const ::testing::TestParamInfo<LevelCase>& param) { return std::string(param.param.label); });

// A fresh, non-shared graph for each test.
class WfStateTest : public ::testing::Test {
protected:
    WfState state;
};

// Every edit of the graph is announced once, and none of them marks the workflow unsaved: the editor
// does that after its own delay.
TEST_F(WfStateTest, EveryEditEmitsChangedOnceAndLeavesTheUnsavedFlag)
{
    // A labelled edit, so a failing count names the edit that caused it.
    struct Edit {
        const char* label;
        std::function<void(WfState&)> apply;
    };
    const Edit edits[] = {
        {"addNode", [](WfState& s) { s.addNode(plainNode("N")); }},
        {"removeNode", [](WfState& s) { s.removeNode("A"); }},
        {"addConnection",
         [](WfState& s) {
             s.addConnection({"B", "A"});
         }},
        {"removeConnection",
         [](WfState& s) {
             s.removeConnection({"A", "B"});
         }},
        {"nodeEditedInPlace",
         [](WfState& s) {
             s.node("A")->position = QPointF(40, 50);
             s.notifyNodeChanged();
         }},
        {"replaceGraph", [](WfState& s) { s.replaceGraph({plainNode("Z")}, {}, QString("doc1"), "Một"); }},
        {"clearAll", [](WfState& s) { s.clearAll(); }},
        {"setCurrentWorkflow", [](WfState& s) { s.setCurrentWorkflow(QString("doc2"), "Hai"); }},
    };
    // Each edit runs on a fresh graph holding A, B and the wire A>B, so `removeNode("A")` and
    // `removeConnection({"A","B"})` hit existing items and count as real changes.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.label);
        WfState graph;
        graph.addNode(plainNode("A"));
        graph.addNode(plainNode("B"));
        graph.addConnection({"A", "B"});
        // The spy is attached after setup, so only the edit's own emissions are counted.
        QSignalSpy changed(&graph, &WfState::changed);

        edit.apply(graph);

        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(graph.hasUnsavedChanges());
    }
}

// `changed` is emitted only when the flag's value actually moves.
TEST_F(WfStateTest, UnsavedFlagAnnouncesOnlyRealChanges)
{
    QSignalSpy changed(&state, &WfState::changed);

    state.setHasUnsavedChanges(false);
    EXPECT_EQ(changed.count(), 0);

    state.setHasUnsavedChanges(true);
    EXPECT_TRUE(state.hasUnsavedChanges());
    EXPECT_EQ(changed.count(), 1);
    state.setHasUnsavedChanges(true);
    EXPECT_EQ(changed.count(), 1);

    // Clearing the canvas is itself an unsaved edit; only a save clears the flag.
    state.clearAll();
    EXPECT_TRUE(state.hasUnsavedChanges());
    state.setHasUnsavedChanges(false);
    EXPECT_FALSE(state.hasUnsavedChanges());
    // Three emissions in total: the first switch to true, the one from `clearAll`, and the switch
    // back to false.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(WfStateTest, EditsThatChangeNothingStayQuiet)
{
    state.addNode(plainNode("A"));
    state.setCurrentWorkflow(QString("doc"), "Tên");
    QSignalSpy changed(&state, &WfState::changed);

    // Each of these three calls names something absent or repeats the current id and name, so none
    // of them may emit or alter the graph.
    state.removeNode("missing");
    state.removeConnection({"A", "missing"});
    state.setCurrentWorkflow(QString("doc"), "Tên");

    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state.persistNodes().size(), 1);
}

TEST_F(WfStateTest, RemovingANodeTakesEveryWireNamingIt)
{
    for (const char* uid : {"A", "B", "C"})
        state.addNode(plainNode(uid));
    // B appears as the target of A>B and C>B and as the source of B>C; only A>C avoids it.
    state.addConnection({"A", "B"});
    state.addConnection({"B", "C"});
    state.addConnection({"A", "C"});
    state.addConnection({"C", "B"});

    state.removeNode("B");

    EXPECT_EQ(state.persistConns(), QList<WfConnection>{WfConnection({"A", "C"})});
    EXPECT_FALSE(state.hasNode("B"));
    EXPECT_TRUE(state.hasNode("A"));
    EXPECT_TRUE(state.hasNode("C"));
}

// `clearAll` drops the workflow id as well as the nodes and wires, and restores the default name
// shown in the final check.
TEST_F(WfStateTest, ClearAllForgetsTheSavedWorkflow)
{
    state.replaceGraph({plainNode("A"), plainNode("B")}, {{"A", "B"}}, QString("doc7"), "Bộ sưu tập");
    ASSERT_EQ(state.currentWorkflowId(), QString("doc7"));

    state.clearAll();

    EXPECT_TRUE(state.persistNodes().isEmpty());
    EXPECT_TRUE(state.persistConns().isEmpty());
    EXPECT_FALSE(state.currentWorkflowId().has_value());
    EXPECT_EQ(state.currentWorkflowName(), QString::fromUtf8("Workflow mới"));
}

// Lookups are indexed once per state of the graph: every edit of nodes or wires must show in the next
// lookup, while an index already handed out keeps the state it was built from.
TEST_F(WfStateTest, LookupsFollowEveryEditOfNodesAndWires)
{
    const auto a = plainNode("A");
    const auto b = plainNode("B");
    state.addNode(a);
    state.addNode(b);
    state.addConnection({"A", "B"});
    EXPECT_EQ(levelsText(state.topoLevels()), "A|B");
    // Taken while the graph holds A, B and A>B; the checks at the end show it is not changed by
    // any later edit.
    const std::shared_ptr<const WfGraphIndex> held = state.index();

    state.removeConnection({"A", "B"});
    EXPECT_EQ(levelsText(state.topoLevels()), "A,B");
    state.addConnection({"B", "A"});
    EXPECT_EQ(levelsText(state.topoLevels()), "B|A");
    // `parentsOf` returns node pointers; `targetsOf`, further down, returns uids.
    EXPECT_EQ(state.index()->parentsOf("A"), QList<WfState::NodePtr>{b});

    state.removeNode("B");
    EXPECT_EQ(state.node("B"), nullptr);
    EXPECT_TRUE(state.index()->parentsOf("A").isEmpty());
    EXPECT_EQ(levelsText(state.topoLevels()), "A");
    const auto newB = plainNode("B");
    // A new node with a removed node's uid is found as the new object, not the old one.
    state.addNode(newB);
    EXPECT_EQ(state.node("B"), newB);

    // The new wire points at "A", which is no longer a node, yet `targetsOf("C")` still lists it:
    // the index keeps the wire as stored.
    state.replaceGraph({plainNode("C")}, {{"C", "A"}}, std::nullopt, "x");
    EXPECT_EQ(state.node("A"), nullptr);
    EXPECT_NE(state.node("C"), nullptr);
    EXPECT_EQ(state.index()->targetsOf("C"), QList<QString>{"A"});
    state.clearAll();
    EXPECT_EQ(state.node("C"), nullptr);

    EXPECT_EQ(held->node("B"), b);
    EXPECT_EQ(held->parentsOf("B"), QList<WfState::NodePtr>{a});
    EXPECT_EQ(held->targetsOf("A"), QList<QString>{"B"});
}

TEST_F(WfStateTest, LookupTakesTheFirstNodeWithTheUid)
{
    // Both nodes with uid "A" are accepted; lookup returns the one added first.
    const auto first = plainNode("A", "note");
    state.addNode(first);
    state.addNode(plainNode("A", "tryon"));

    EXPECT_EQ(state.node("A"), first);
    EXPECT_EQ(state.node("B"), nullptr);
}

// The nodes a replaced or cleared graph lets go of are freed (off the UI thread), while one that a
// run still holds stays whole with its bytes (ASan checks).
TEST_F(WfStateTest, NodesLetGoOfAreFreedAndHeldOnesStayWhole)
{
    // Kept by the test, so it must survive every replacement and the clear. Its 2 MiB of bytes are
    // checked to the last byte at the end.
    WfState::NodePtr held = plainNode("A");
    held->outputBytes = QByteArray(2 * 1024 * 1024, 'p');
    WfState::NodePtr b = plainNode("B");
    state.replaceGraph({held, b}, {{"A", "B"}}, QString("doc1"), "Một");
    const std::weak_ptr<WfNode> dropped = b;
    // After the reset only the graph owns B, which the following assert confirms, so its expiry
    // later can only come from the graph letting go.
    b.reset();
    ASSERT_FALSE(dropped.expired()) << "the graph holds it";
    WfState::NodePtr c = plainNode("C");
    state.replaceGraph({c}, {}, QString("doc2"), "Hai");
    const std::weak_ptr<WfNode> cleared = c;
    c.reset();
    ASSERT_FALSE(cleared.expired()) << "the graph holds it";
    state.clearAll();

    // Nodes are released on the global thread pool, so the expiry checks are only meaningful after
    // waiting for it to finish.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(cleared.expired());
    ASSERT_TRUE(held->outputBytes.has_value());
    EXPECT_EQ(held->outputBytes->size(), 2 * 1024 * 1024);
    EXPECT_EQ(held->outputBytes->back(), 'p');
    EXPECT_EQ(held->uid, "A");
}

// A run or the copy buffer may still hold a node the user deletes; it must stay whole (ASan checks).
TEST_F(WfStateTest, RemovedNodeStaysUsableForItsHolders)
{
    state.addNode(plainNode("A", "upload_model"));
    state.addNode(plainNode("B"));
    state.addConnection({"A", "B"});
    // The levels hold their own references to the graph's nodes, as `use_count` 2 (held and
    // levels[0]) shows once the graph has let go.
    const auto levels = state.topoLevels();
    const WfState::NodePtr held = state.node("A");

    state.removeNode("A");
    state.clearAll();

    // Writes to the node after the graph dropped it; under ASan these would fail if removal had
    // destroyed the node.
    held->outputBytes = QByteArray(4096, 'x');
    held->config.insert("note", QString(500, 'n'));
    held->done = true;
    EXPECT_EQ(held->uid, "A");
    // 180x200 is the size expected for an `upload_model` node.
    EXPECT_EQ(held->nodeSize(), QSizeF(180, 200));
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[1].front()->uid, "B");
    EXPECT_EQ(levels[0].front(), held);
    EXPECT_EQ(held.use_count(), 2);
}

TEST(WfStateInstance, IsOneGraphForTheProcess)
{
    WfState& shared = WfState::instance();
    // Resetting first keeps the checks independent of whatever earlier users of the shared
    // instance left in it; the reset at the end leaves it empty again.
    shared.resetForTests();
    shared.addNode(plainNode("A"));

    EXPECT_EQ(&WfState::instance(), &shared);
    EXPECT_TRUE(WfState::instance().hasNode("A"));
    EXPECT_EQ(shared.currentWorkflowName(), QString::fromUtf8("Workflow mới"));

    shared.resetForTests();
    EXPECT_TRUE(shared.persistNodes().isEmpty());
}

} // namespace
} // namespace velantis

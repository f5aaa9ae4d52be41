// Nodes: the card size worked out from type, configuration and bytes, and uids that never clash with a
// node already in the graph.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "platform/clock.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

// The id must name a catalogue entry: byId returns nullptr for an unknown id (see the lookup test
// below), and this helper dereferences the result directly.
const WfBlueprint& blueprint(const char* id)
{
    return *WfBlueprint::byId(QString::fromLatin1(id));
}

// One row of the size table: the blueprint type, the config key to set (nullptr sets none), the
// text stored under that key, whether output bytes are attached, and the card size expected.
struct SizeCase {
    const char* label;
    const char* type;
    const char* key;
    QString text;
    bool withBytes;
    QSizeF size;
};

// gtest prints a failing parameter with this, so a failure shows the row's label and not the
// struct's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.label;
}

// 26 emoji are 52 UTF-16 code units: lengths are counted in code units, not characters.
const QString kEmoji26 = QString::fromUtf8("😀").repeated(26);

class WfNodeSize : public ::testing::TestWithParam<SizeCase> {};

// Only type, the one config entry and the presence of bytes vary between rows; the position is the
// same for all, so it plays no part in the size.
TEST_P(WfNodeSize, FollowsTypeConfigurationAndBytes)
{
    const SizeCase& c = GetParam();
    WfNode node("n", blueprint(c.type), QPointF(10, 20));
    if (c.key)
        node.config.insert(QString::fromLatin1(c.key), c.text);
    if (c.withBytes)
        node.outputBytes = QByteArray("\x89PNG");

    EXPECT_EQ(node.nodeSize(), c.size);
}

// The rows pin note heights only at these points: 0 or 25 code units stay at 82, 60 give 98 and
// 300 give 178. The 26 emoji are 52 units and land on 98 like the 60-unit row, not on 82. A prompt
// card widens from 172 to 200 once it has text. Bytes enlarge only upload cards, to 180x200. A
// note key on an output node changes nothing.
INSTANTIATE_TEST_SUITE_P(
    WfCards, WfNodeSize,
    ::testing::Values(SizeCase{"noteWithoutText", "note", nullptr, {}, false, {220, 82}},
                      SizeCase{"noteEmpty", "note", "note", {}, false, {220, 82}},
                      SizeCase{"noteOneLineStillTwo", "note", "note", QString(25, 'a'), false, {220, 82}},
                      SizeCase{"note60", "note", "note", QString(60, 'a'), false, {220, 98}},
                      SizeCase{"note300", "note", "note", QString(300, 'a'), false, {220, 178}},
                      SizeCase{"noteCountsCodeUnits", "note", "note", kEmoji26, false, {220, 98}},
                      SizeCase{"noteIgnoresBytes", "note", "note", {}, true, {220, 82}},
                      SizeCase{"noteReadsOnlyItsKey", "note", "prompt", QString(300, 'a'), false, {220, 82}},
                      SizeCase{"uploadWithoutBytes", "upload_clothing", nullptr, {}, false, {172, 88}},
                      SizeCase{"uploadWithBytes", "upload_clothing", nullptr, {}, true, {180, 200}},
                      SizeCase{"uploadBgWithBytes", "upload_bg", nullptr, {}, true, {180, 200}},
                      SizeCase{"promptAbsent", "text_prompt", nullptr, {}, false, {172, 88}},
                      SizeCase{"promptEmpty", "text_prompt", "prompt", {}, false, {172, 88}},
                      SizeCase{"prompt10", "text_prompt", "prompt", QString(10, 'p'), false, {200, 102}},
                      SizeCase{"prompt23", "text_prompt", "prompt", QString(23, 'p'), false, {200, 116}},
                      SizeCase{"prompt100", "text_prompt", "prompt", QString(100, 'p'), false, {200, 144}},
                      SizeCase{
                          "promptWithBytes", "text_prompt", "prompt", QString(10, 'p'), true, {200, 102}},
                      SizeCase{"videoWithBytes", "gen_video", nullptr, {}, true, {172, 88}},
                      SizeCase{"outputWithNote", "output_image", "note", QString(60, 'a'), false, {172, 88}}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.label); });

// Hands out the values it was given, in order, and counts the draws.
struct ScriptedDraw {
    // Draws are consumed front to back; values.at throws std::out_of_range once the script runs
    // out, so an unexpected extra draw fails the test instead of looping.
    std::vector<int> values;
    std::size_t calls = 0;
    int operator()() { return values.at(calls++); }
};

// SetUp installs the virtual clock so nowMs stays fixed during a test. TearDown unsets it so the
// shared clock does not keep pointing at this member after the fixture is destroyed.
class WfNodeCreate : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    test::VirtualClock clock;
    // A local graph, separate from the process-wide one: uid clashes are checked only against the
    // nodes a test adds here.
    WfState graph;
};

// The time and the draw are joined with no separator: with now = 1000 and draw 417 the uid would
// be gen_video_1000417. create returns the node without adding it to the graph.
TEST_F(WfNodeCreate, UidIsTypeTimeAndChance)
{
    const qint64 now = clock.nowMs();
    // std::ref hands create this object itself, so calls counts the draws create actually made.
    ScriptedDraw draw{{417}};

    const auto node = WfNode::create(blueprint("gen_video"), QPointF(5, 6), graph, now, std::ref(draw));

    EXPECT_EQ(node->uid, "gen_video_" + QString::number(now) + "417");
    EXPECT_EQ(node->position, QPointF(5, 6));
    EXPECT_EQ(node->blueprint.id, "gen_video");
    EXPECT_TRUE(node->config.isEmpty());
    EXPECT_FALSE(node->running || node->done || node->error);
    EXPECT_FALSE(node->outputBytes.has_value());
    EXPECT_FALSE(node->filePath.has_value());
    EXPECT_FALSE(graph.hasNode(node->uid));
}

TEST_F(WfNodeCreate, RedrawsWhileTheUidIsTaken)
{
    const qint64 now = clock.nowMs();
    ScriptedDraw first{{7}};
    graph.addNode(WfNode::create(blueprint("tryon"), {}, graph, now, std::ref(first)));
    ScriptedDraw second{{70}};
    graph.addNode(WfNode::create(blueprint("tryon"), {}, graph, now, std::ref(second)));

    // Existing uids end in ...7 and ...70. The draws 7, 70 and 7 all hit a taken uid and 3 is
    // free, so create stops after exactly four draws.
    ScriptedDraw clashing{{7, 70, 7, 3}};
    const auto node = WfNode::create(blueprint("tryon"), {}, graph, now, std::ref(clashing));

    EXPECT_EQ(node->uid, "tryon_" + QString::number(now) + "3");
    EXPECT_EQ(clashing.calls, 4u);
}

// The clash check is on the whole uid string, so the same draw 12 under another type or at now + 1
// is already unique and each create draws once.
TEST_F(WfNodeCreate, SameDrawForAnotherTypeOrTimeIsNoClash)
{
    const qint64 now = clock.nowMs();
    ScriptedDraw first{{12}};
    graph.addNode(WfNode::create(blueprint("tryon"), {}, graph, now, std::ref(first)));

    ScriptedDraw otherType{{12}};
    WfNode::create(blueprint("enhance"), {}, graph, now, std::ref(otherType));
    ScriptedDraw otherTime{{12}};
    WfNode::create(blueprint("tryon"), {}, graph, now + 1, std::ref(otherTime));

    EXPECT_EQ(otherType.calls, 1u);
    EXPECT_EQ(otherTime.calls, 1u);
}

// This overload takes its time from Clock and checks clashes against WfState::instance. The clock
// is frozen, so all 50 uids share one time and differ only in the draw, which the regex holds to
// one to three digits and at most 998. The shared graph is reset before and after so other tests
// find it empty.
TEST_F(WfNodeCreate, ProcessWideCreateUsesTheClockAndTheSharedGraph)
{
    WfState::instance().resetForTests();
    const QRegularExpression shape("^upload_model_" + QString::number(clock.nowMs()) + "(\\d{1,3})$");

    for (int i = 0; i < 50; ++i) {
        const auto node = WfNode::create(blueprint("upload_model"), QPointF(i, i));
        const auto match = shape.match(node->uid);
        ASSERT_TRUE(match.hasMatch()) << node->uid.toStdString();
        EXPECT_LE(match.captured(1).toInt(), 998);
        ASSERT_FALSE(WfState::instance().hasNode(node->uid));
        WfState::instance().addNode(node);
    }
    WfState::instance().resetForTests();
}

// byId returns the address of the catalogue entry itself, which is why pointers are compared. An
// unknown or empty id gives nullptr.
TEST(WfBlueprintLookup, FindsEveryCatalogueEntryByItsId)
{
    for (const WfBlueprint& entry : WfBlueprint::catalogue()) {
        SCOPED_TRACE(entry.id.toStdString());
        EXPECT_EQ(WfBlueprint::byId(entry.id), &entry);
    }
    EXPECT_EQ(WfBlueprint::byId("upload_video"), nullptr);
    EXPECT_EQ(WfBlueprint::byId(""), nullptr);
}

// The text carries the enum's name as a prefix, not the bare value name.
TEST(WfCatText, NamesTheValue)
{
    EXPECT_EQ(wfCatText(WfCat::input), "WfCat.input");
    EXPECT_EQ(wfCatText(WfCat::output), "WfCat.output");
}

} // namespace
} // namespace velantis

// The canvas rules without a screen: wheel zoom and scroll, the card box, the marquee, wiring by
// ports and taps, tap versus drag, the edge auto-pan, drops, keys and paste.
#include <QStringList>

#include <gtest/gtest.h>

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"

namespace velantis {
namespace {

using Part = WfCanvasController::Part;

// Counts or records every host callback so tests can check what the controller asked of its
// screen.
struct RecordingHost final : WfCanvasController::Host {
    void requestFocus() override { ++focusRequests; }
    // Only the canvas point of the menu request is kept.
    void showContextMenu(QPointF, QPointF canvas) override { menus.append(canvas); }
    void scheduleAutoSave() override { ++autoSaves; }
    void showSnack(const QString& text) override { snacks.append(text); }
    void viewChanged() override { ++views; }

    int focusRequests = 0;
    QList<QPointF> menus;
    int autoSaves = 0;
    QStringList snacks;
    int views = 0;
};

// The builder screen's canvas area starts at (180, 52); global positions are shifted further.
const QPointF kAreaInScreen(180, 52);
// An arbitrary extra offset, so global positions differ from both area and screen positions.
const QPointF kScreenInGlobal(1000, 500);
const QSizeF kScreenSize(1280, 720);

class WfCanvasControllerTest : public ::testing::Test {
protected:
    // The controller is declared after graph, fields and host, so those three are constructed
    // before it is given references to them.
    WfCanvasControllerTest() : controller(graph, fields, host)
    {
        // Pointer travel under 10 still counts as a tap.
        controller.setDragDistance(10);
        controller.setScreenSize(kScreenSize);
    }

    std::shared_ptr<WfNode> add(const QString& uid, QPointF at, const char* type = "gen_image")
    {
        // The blueprint lookup is dereferenced, so `type` must be a known blueprint id.
        auto node = std::make_shared<WfNode>(uid, *WfBlueprint::byId(QString::fromLatin1(type)), at);
        graph.addNode(node);
        return node;
    }

    WfCanvasController::Pointer pointer(QPointF area, Qt::MouseButtons buttons = Qt::NoButton,
                                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // Builds the position three ways: area (10, 20) gives global (1190, 572) and
        // screen-relative (190, 72); Space is not held.
        return {area, area + kAreaInScreen + kScreenInGlobal, area + kAreaInScreen, buttons, modifiers,
                false};
    }

    void tap(QPointF area, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Press and release at one point with no move in between make a tap.
        controller.press(Qt::LeftButton, pointer(area, Qt::LeftButton, modifiers));
        controller.release(Qt::LeftButton, pointer(area, Qt::NoButton, modifiers));
    }

    void drag(QPointF from, QList<QPointF> path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        controller.press(Qt::LeftButton, pointer(from, Qt::LeftButton, modifiers));
        for (const QPointF& at : path)
            controller.move(pointer(at, Qt::LeftButton, modifiers));
        // Releases at the last point of the path, or at the start if the path is empty.
        controller.release(Qt::LeftButton,
                           pointer(path.isEmpty() ? from : path.last(), Qt::NoButton, modifiers));
    }

    QStringList wires() const
    {
        QStringList list;
        // Each wire reads "from>to", in the graph's stored order.
        for (const WfConnection& connection : graph.persistConns())
            list << connection.from + QLatin1Char('>') + connection.to;
        return list;
    }

    WfState graph;
    WfCanvasFields fields;
    RecordingHost host;
    WfCanvasController controller;
};

TEST_F(WfCanvasControllerTest, WheelZoomsAboutThePanOriginAndScrolls)
{
    fields.pan = QPointF(40, 30);
    // Each positive Ctrl step lowers zoom by 0.1: three of them take 1.0 to 0.7.
    for (int i = 0; i < 3; ++i)
        controller.wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(fields.zoom, 0.7);
    EXPECT_EQ(fields.pan, QPointF(40, 30)) << "zoom keeps the pan";
    for (int i = 0; i < 10; ++i)
        controller.wheel(50, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(fields.zoom, 0.3);
    for (int i = 0; i < 40; ++i)
        controller.wheel(-50, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(fields.zoom, 3.0);

    fields.zoom = 1.0;
    controller.wheel(0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(fields.zoom, 1.1) << "a zero delta zooms in";

    controller.wheel(25, Qt::ShiftModifier);
    // The pan moves against the delta: x 40 - 25 = 15.
    EXPECT_EQ(fields.pan, QPointF(15, 30)) << "Shift scrolls sideways by the vertical delta";
    controller.wheel(-60, Qt::NoModifier);
    // Without Shift the same rule applies to y: 30 - (-60) = 90.
    EXPECT_EQ(fields.pan, QPointF(15, 90));
}

TEST_F(WfCanvasControllerTest, CardBoxExcludesItsRightAndBottomEdgesAndTheLastCardIsOnTop)
{
    add(QStringLiteral("under"), {100, 100});
    add(QStringLiteral("over"), {150, 120});
    struct Case {
        QPointF point;
        const char* uid;
    };
    const Case cases[] = {
        {{100, 100}, "under"}, {{271.9, 187.9}, "over"}, {{272, 150}, "over"}, // 'over' spans 150..322
        {{322, 150}, ""},      {{120, 188}, ""},         {{149, 100}, "under"},
        {{160, 130}, "over"},  {{99.9, 100}, ""},
    };
    for (const Case& c : cases) {
        const auto hit = controller.hitTest(c.point);
        EXPECT_EQ(hit.node ? hit.node->uid : QString(), QString::fromLatin1(c.uid))
            << c.point.x() << "," << c.point.y();
    }
}

TEST_F(WfCanvasControllerTest, PortsCountOnlyInsideTheCard)
{
    // Port zones as the cases show: output port from x 158 to 171, input handle near x 3, close
    // button near the top right; x 172 is past the card.
    const auto node = add(QStringLiteral("a"), {0, 0}); // 172 x 88
    const auto note = add(QStringLiteral("n"), {500, 0}, "note");
    struct Case {
        const WfNode* node;
        QPointF local;
        Part part;
    };
    const Case cases[] = {
        {node.get(), {171, 44}, Part::outputPort}, {node.get(), {158, 44}, Part::outputPort},
        {node.get(), {157, 44}, Part::body},       {node.get(), {172, 44}, Part::none},
        {node.get(), {3, 44}, Part::inputHandle},  {node.get(), {8, 44}, Part::body},
        {node.get(), {165, 5}, Part::closeButton}, {node.get(), {50, 5}, Part::body},
        {note.get(), {215, 40}, Part::body},       {note.get(), {3, 40}, Part::body},
        {note.get(), {215, 3}, Part::closeButton},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WfCanvasController::partAt(*c.node, c.local), c.part) << c.local.x() << "," << c.local.y();
}

TEST_F(WfCanvasControllerTest, MarqueeSelectsStrictOverlapsAndShiftKeepsTheBase)
{
    add(QStringLiteral("a"), {100, 100});
    add(QStringLiteral("b"), {400, 100});
    add(QStringLiteral("c"), {100, 400});
    // Touching a's right edge (x = 272) is no overlap; one pixel further is.
    drag({280, 50}, {{272, 150}});
    EXPECT_TRUE(fields.multiSelection.isEmpty());
    drag({280, 50}, {{271, 150}});
    EXPECT_EQ(fields.multiSelection, QSet<QString>({QStringLiteral("a")}));
    EXPECT_FALSE(fields.marqueeStart.has_value()) << "the marquee ends with the release";

    // A plain marquee replaces the set; with Shift it adds to it and to the selected node.
    fields.selectedUid = QStringLiteral("c");
    // The Shift marquee (x 380..410) overlaps only b, yet the result also keeps a from the old set
    // and adds the selected node c.
    drag({380, 50}, {{410, 150}}, Qt::ShiftModifier);
    EXPECT_EQ(fields.multiSelection, QSet<QString>({"a", "b", "c"}));
    EXPECT_EQ(fields.selectedUid, QStringLiteral("c")) << "a marquee never changes the selected node";
    // Without Shift the same box replaces the set with just b.
    drag({380, 50}, {{410, 150}});
    EXPECT_EQ(fields.multiSelection, QSet<QString>({"b"}));

    // A tap on empty canvas clears the selection and the wire but leaves the highlighted set.
    fields.pendingFrom = QStringLiteral("a");
    tap({700, 600});
    EXPECT_FALSE(fields.selectedUid || fields.pendingFrom || fields.pendingCursor);
    EXPECT_EQ(fields.multiSelection, QSet<QString>({"b"}));
    EXPECT_GE(host.focusRequests, 1);
}

TEST_F(WfCanvasControllerTest, WiringByPortsAndTaps)
{
    add(QStringLiteral("A"), {100, 100});
    add(QStringLiteral("B"), {400, 100});
    add(QStringLiteral("N"), {400, 400}, "note");
    // x 268 is local 168, inside the output port; y 144 is local 44.
    const QPointF outA(100 + 168, 144);
    const QPointF outB(400 + 168, 144);
    const QPointF bodyA(150, 130);
    const QPointF bodyB(450, 130);

    tap(outA);
    EXPECT_EQ(fields.pendingFrom, QStringLiteral("A"));
    // The pending wire's end starts 5 px past the card's right edge: 100 + 172 + 5 = 277.
    EXPECT_EQ(fields.pendingCursor, QPointF(100 + 172 + 5, 144)) << "a short wire shows at once";
    tap(bodyB);
    EXPECT_EQ(wires(), QStringList({"A>B"}));
    EXPECT_FALSE(fields.pendingFrom) << "the wire ends with the tap";
    EXPECT_FALSE(fields.selectedUid) << "completing a wire selects nothing";

    tap(outA);
    tap(bodyB);
    EXPECT_EQ(wires(), QStringList({"A>B"})) << "no duplicate";
    EXPECT_FALSE(fields.pendingFrom);

    tap(outB);
    tap(bodyA);
    EXPECT_EQ(wires(), QStringList({"A>B", "B>A"})) << "the reverse may coexist";

    // A tap on its own card selects it and the wire stays; a second tap on the port ends it.
    tap(outA);
    tap(bodyA);
    EXPECT_EQ(fields.selectedUid, QStringLiteral("A"));
    EXPECT_EQ(fields.pendingFrom, QStringLiteral("A"));
    EXPECT_EQ(wires().size(), 2);
    tap(outA);
    EXPECT_FALSE(fields.pendingFrom);

    // Port to port moves the start.
    tap(outA);
    tap(outB);
    EXPECT_EQ(fields.pendingFrom, QStringLiteral("B"));
    EXPECT_EQ(wires().size(), 2);

    // The outer half of a port lies outside the card: a canvas tap.
    tap(QPointF(100 + 172 + 6, 144));
    EXPECT_FALSE(fields.pendingFrom);
    EXPECT_FALSE(fields.selectedUid);

    // A note takes a wire although it shows no handles.
    tap(outA);
    tap({450, 430});
    EXPECT_EQ(wires().last(), QStringLiteral("A>N"));

    // The minus handle removes every incoming wire and leaves the outgoing ones.
    tap({403, 144});
    EXPECT_EQ(wires(), QStringList({"B>A", "A>N"}));
}

TEST_F(WfCanvasControllerTest, TapsSelectAndToggleAndEveryCardReleaseRestartsTheTimer)
{
    add(QStringLiteral("A"), {100, 100});
    add(QStringLiteral("B"), {400, 100});
    tap({150, 130});
    EXPECT_EQ(fields.selectedUid, QStringLiteral("A"));
    tap({150, 130});
    EXPECT_FALSE(fields.selectedUid) << "a plain tap on the highlighted card deselects it";

    tap({150, 130}, Qt::ShiftModifier);
    tap({450, 130}, Qt::ShiftModifier);
    EXPECT_EQ(fields.multiSelection, QSet<QString>({"A", "B"}));
    tap({450, 130}, Qt::ShiftModifier);
    EXPECT_EQ(fields.multiSelection, QSet<QString>({"A"}));
    EXPECT_EQ(fields.selectedUid, QStringLiteral("B")) << "Shift+tap keeps the tapped card selected";

    // A card only in the multi-selection, tapped without Shift: the set empties and nothing is selected.
    fields.selectedUid.reset();
    tap({150, 130});
    EXPECT_TRUE(fields.multiSelection.isEmpty());
    EXPECT_FALSE(fields.selectedUid);
    // Six taps in this test land on a card, each restarting the save timer once.
    EXPECT_EQ(host.autoSaves, 6) << "each release on a card";
}

TEST_F(WfCanvasControllerTest, TapVersusDragAndTheDragRules)
{
    const auto node = add(QStringLiteral("A"), {100, 100});
    // Moving less than the drag distance still moves the card, and it is still a tap.
    drag({150, 130}, {{153, 131}});
    EXPECT_EQ(node->position, QPointF(103, 101));
    EXPECT_EQ(fields.selectedUid, QStringLiteral("A"));

    // A real drag is no tap: the selection stays as it was.
    drag({153, 131}, {{183, 131}, {203, 141}});
    EXPECT_EQ(node->position, QPointF(153, 111));
    EXPECT_EQ(fields.selectedUid, QStringLiteral("A"));

    // At zoom 2 a pointer delta moves half as far; the card stops at 0 to the left and top.
    fields.zoom = 2.0;
    node->position = QPointF(10, 10);
    // At zoom 2 a (-100, -100) pointer move is (-50, -50) on the canvas, which would put the card
    // at (-40, -40); it stops at (0, 0) instead.
    drag({40, 40}, {{40 - 100, 40 - 100}});
    EXPECT_EQ(node->position, QPointF(0, 0));
}

TEST_F(WfCanvasControllerTest, EdgeAutoPanWhileDraggingACard)
{
    struct Case {
        double screenX;
        double panStep;
    };
    const Case cases[] = {
        {200, 12},                       // 20 inside the canvas area's left edge
        {kScreenSize.width() - 70, -12}, // 70 from the screen's right edge
        {kScreenSize.width() - 81, 0},   // 81 from it: no pan
        {kScreenSize.width() - 80, 0},
    };
    for (const Case& c : cases) {
        graph.clearAll();
        // Fields are reset so each case starts at pan 0.
        fields = WfCanvasFields();
        const auto node = add(QStringLiteral("A"), {400, 300});
        const QPointF grab(450, 330);
        controller.press(Qt::LeftButton, pointer(grab, Qt::LeftButton));
        const QPointF to(c.screenX - kAreaInScreen.x(), 330);
        controller.move(pointer(to, Qt::LeftButton));
        controller.move(pointer(to + QPointF(0, 1), Qt::LeftButton));
        controller.release(Qt::LeftButton, pointer(to, Qt::NoButton));
        // Each of the two moves pans once; the release adds nothing, hence twice the step.
        EXPECT_EQ(fields.pan.x(), 2 * c.panStep) << c.screenX;
    }
}

TEST_F(WfCanvasControllerTest, PanningByMiddleButtonOrSpaceAlsoOverACard)
{
    const auto node = add(QStringLiteral("A"), {100, 100});
    controller.press(Qt::MiddleButton, pointer({150, 130}, Qt::MiddleButton));
    controller.move(pointer({190, 110}, Qt::MiddleButton));
    controller.release(Qt::MiddleButton, pointer({190, 110}));
    // The pan follows the pointer delta (40, -20), and the card under the press does not move.
    EXPECT_EQ(fields.pan, QPointF(40, -20));
    EXPECT_EQ(node->position, QPointF(100, 100));
    EXPECT_FALSE(fields.isPanning);

    auto held = pointer({500, 500}, Qt::LeftButton);
    held.spaceHeld = true;
    controller.press(Qt::LeftButton, held);
    held.area += QPointF(10, 10);
    held.global += QPointF(10, 10);
    controller.move(held);
    // A 10 px move with Space held adds (10, 10) to the earlier (40, -20).
    EXPECT_EQ(fields.pan, QPointF(50, -10));
    EXPECT_FALSE(fields.marqueeStart) << "a Space drag starts no marquee";
}

TEST_F(WfCanvasControllerTest, RightClickOpensTheMenuOnlyOverEmptyCanvas)
{
    add(QStringLiteral("A"), {100, 100});
    controller.press(Qt::RightButton, pointer({150, 130}, Qt::RightButton));
    EXPECT_TRUE(host.menus.isEmpty());
    fields.pan = QPointF(100, 0);
    controller.press(Qt::RightButton, pointer({40, 20}, Qt::RightButton));
    ASSERT_EQ(host.menus.size(), 1);
    // At zoom 1 the canvas point is the area point minus the pan: 40 - 100 = -60.
    EXPECT_EQ(host.menus[0], QPointF(-60, 20)) << "the canvas point, left of 0";
}

TEST_F(WfCanvasControllerTest, DropPointsAreClampedToTheCanvas)
{
    struct Case {
        QPointF copyTopLeft;
        QPointF pan;
        double zoom;
        QPointF expected;
    };
    const Case cases[] = {
        {{100, 200}, {0, 0}, 1.0, {0, 148}}, // still over the palette: x = 0
        {{500, 300}, {-100, 40}, 2.0, {210, 104}},
        {{300, 100}, {-500000, 0}, 1.0, {99800, 48}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WfCanvasController::dropPoint(c.copyTopLeft, c.pan, c.zoom), c.expected);
}

TEST_F(WfCanvasControllerTest, KeysCopyPasteAndDelete)
{
    const auto node = add(QStringLiteral("A"), {100, 100});
    node->config.insert(QStringLiteral("prompt"), QStringLiteral("x"));
    // The third argument marks an auto-repeat and the fourth a key typed in a text field.
    EXPECT_FALSE(controller.key(Qt::Key_Delete, Qt::NoModifier, false, false)) << "nothing selected";
    // Ctrl+V with nothing copied returns true but adds no node.
    EXPECT_TRUE(controller.key(Qt::Key_V, Qt::ControlModifier, false, false));
    EXPECT_EQ(graph.persistNodes().size(), 1) << "nothing copied yet";

    fields.selectedUid = QStringLiteral("A");
    EXPECT_TRUE(controller.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, false));
    EXPECT_EQ(host.snacks.last(), QStringLiteral("Đã sao chép \"Tạo Ảnh AI\""));

    // Typing in a text field never deletes or pastes; repeats are ignored.
    EXPECT_FALSE(controller.key(Qt::Key_Backspace, Qt::NoModifier, false, true));
    EXPECT_FALSE(controller.key(Qt::Key_V, Qt::ControlModifier, false, true));
    EXPECT_FALSE(controller.key(Qt::Key_V, Qt::ControlModifier, true, false));
    EXPECT_EQ(graph.persistNodes().size(), 1);

    // The copied node pastes after clear-all, twice on the same spot, each copy selected.
    controller.clearAll();
    const int autoSavesBefore = host.autoSaves;
    controller.key(Qt::Key_V, Qt::ControlModifier, false, false);
    controller.key(Qt::Key_V, Qt::ControlModifier, false, false);
    ASSERT_EQ(graph.persistNodes().size(), 2);
    const auto first = graph.persistNodes()[0];
    const auto second = graph.persistNodes()[1];
    // Both pastes land 30 px right of and below the copied node's (100, 100), not offset from each
    // other.
    EXPECT_EQ(first->position, QPointF(130, 130));
    EXPECT_EQ(second->position, QPointF(130, 130));
    EXPECT_NE(first->uid, second->uid);
    EXPECT_EQ(first->config, node->config);
    EXPECT_EQ(fields.selectedUid, second->uid);
    EXPECT_EQ(host.snacks.last(), QStringLiteral("Đã dán \"Tạo Ảnh AI\""));
    EXPECT_EQ(host.autoSaves, autoSavesBefore) << "paste does not restart the timer";

    // Backspace deletes the selected node, here the second paste, and leaves nothing selected.
    EXPECT_TRUE(controller.key(Qt::Key_Backspace, Qt::NoModifier, false, false));
    EXPECT_EQ(graph.persistNodes().size(), 1);
    EXPECT_FALSE(fields.selectedUid);
}

TEST_F(WfCanvasControllerTest, NegativeCoordinatesBecomeFiftyEachOnItsOwn)
{
    const auto left = add(QStringLiteral("L"), {-20, 30});
    const auto up = add(QStringLiteral("U"), {70, -1});
    const auto both = add(QStringLiteral("B"), {-5, -5});
    // Each coordinate below 0 is set to 50 separately; coordinates at 0 or above stay as they are.
    controller.normalizePositions();
    EXPECT_EQ(left->position, QPointF(50, 30));
    EXPECT_EQ(up->position, QPointF(70, 50));
    EXPECT_EQ(both->position, QPointF(50, 50));
}

} // namespace
} // namespace velantis

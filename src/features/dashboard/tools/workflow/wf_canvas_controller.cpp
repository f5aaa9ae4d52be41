/*
 * Turns canvas pointer, wheel and key input into edits of the workflow graph and of the shared
 * view fields (pan, zoom, selection, marquee, pending wire). It calls the host for focus, menus,
 * snacks, autosave, repaints and edit refusal. press() starts a gesture, move() pans, stretches
 * the marquee or drags the pressed card, and release() clears all gesture state and decides
 * between a tap and a drag. A tap on a card is routed by the part that was hit. Hit tests map area
 * points to canvas points through pan and zoom.
 */
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"

#include <QLineF>

#include <algorithm>

#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"

namespace velantis {

namespace {

constexpr double kPortHalf = 14;    // the output port's tap area is 28 wide, centred on the right edge
constexpr double kHandleHalf = 8;   // the input handle is 16 wide, centred on the left edge
constexpr double kCloseInside = 12; // the close button is 20 wide, 8 of it beyond the corner
// The coordinate that normalizePositions puts in place of any negative x or y; for example (-10,
// 200) becomes (50, 200).
constexpr double kNegativeReplacement = 50;
// A pasted copy lands 30 right of and 30 below the copied node's position.
const QPointF kPasteOffset(30, 30);

} // namespace

WfCanvasController::WfCanvasController(WfState& graph, WfCanvasFields& fields, Host& host)
    : graph_(graph), fields_(fields), host_(host)
{
}

QPointF WfCanvasController::toCanvas(QPointF area) const
{
    // Inverse of area = canvas * zoom + pan; with pan (100, 50) and zoom 0.5, area (200, 150)
    // gives canvas (200, 200).
    return (area - fields_.pan) / fields_.zoom;
}

bool WfCanvasController::isNote(const WfNode& node)
{
    return node.blueprint.id == QLatin1String("note");
}

WfCanvasController::Hit WfCanvasController::hitTest(QPointF canvas) const
{
    const auto& nodes = graph_.persistNodes();
    // Walks from the back, so where cards overlap the node later in the list wins.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const QSizeF size = (*it)->nodeSize();
        const QPointF local = canvas - (*it)->position;
        // Half-open bounds: a point exactly on the right or bottom edge misses the card.
        if (local.x() >= 0 && local.y() >= 0 && local.x() < size.width() && local.y() < size.height())
            return {*it, partAt(**it, local)};
    }
    return {};
}

bool WfCanvasController::isOverNode(QPointF canvas) const
{
    return hitTest(canvas).node != nullptr;
}

WfCanvasController::Part WfCanvasController::partAt(const WfNode& node, QPointF local)
{
    const QSizeF size = node.nodeSize();
    const double w = size.width();
    const double h = size.height();
    if (local.x() < 0 || local.y() < 0 || local.x() >= w || local.y() >= h)
        return Part::none;
    // The close button's 12-by-12 top-right square is tested first and wins over the port; a note
    // offers only the close button and its body.
    if (local.x() >= w - kCloseInside && local.y() < kCloseInside)
        return Part::closeButton;
    if (isNote(node))
        return Part::body;
    // For a 200-by-80 card, the output port is x from 186 to 200 with y from 26 to 54, and the
    // input handle is x below 8 with y from 32 to 48.
    if (local.x() >= w - kPortHalf && std::abs(local.y() - h / 2) <= kPortHalf)
        return Part::outputPort;
    if (local.x() < kHandleHalf && std::abs(local.y() - h / 2) <= kHandleHalf)
        return Part::inputHandle;
    return Part::body;
}

bool WfCanvasController::isHighlighted(const QString& uid) const
{
    return fields_.selectedUid == uid || fields_.multiSelection.contains(uid);
}

QRectF WfCanvasController::marqueeRect(QPointF a, QPointF b)
{
    return QRectF(a, b).normalized();
}

void WfCanvasController::wheel(double deltaY, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        // Each event is one zoom step whatever its size: a positive delta zooms out, zero or
        // negative zooms in.
        const double step = deltaY > 0 ? -kZoomStep : kZoomStep;
        // Rounded to the step, so that three steps from 100 % are exactly 70 %.
        const double next = std::round((fields_.zoom + step) * 10) / 10;
        fields_.zoom = std::clamp(next, kMinZoom, kMaxZoom);
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift turns the vertical delta into a horizontal pan.
        fields_.pan.rx() -= deltaY;
    } else {
        fields_.pan.ry() -= deltaY;
    }
    host_.viewChanged();
}

void WfCanvasController::press(Qt::MouseButton button, const Pointer& pointer)
{
    const QPointF canvas = toCanvas(pointer.area);
    gesture_.reset();
    // A pan is a middle button held alone or Space held; it is not an edit, so it skips the
    // refusal check below.
    const bool pan = pointer.buttons == Qt::MiddleButton || pointer.spaceHeld;
    // A refused left or right press returns before any gesture exists, so its release taps and
    // drags nothing.
    if (!pan && (button == Qt::LeftButton || button == Qt::RightButton) && host_.refuseAttempt())
        return;
    const Hit hit = hitTest(canvas);
    // Only a lone left button starts a gesture; primary marks it for release() to judge as a tap
    // or a drag.
    if (button == Qt::LeftButton && pointer.buttons == Qt::LeftButton) {
        gesture_ = Gesture{hit.node, hit.part, pointer.global, pointer.global, false, true};
    } else if (button == Qt::RightButton) {
        // A right press on empty canvas opens the menu at the global point with the canvas point;
        // on a card it does nothing. Either way it returns before the pan setup.
        if (!hit.node)
            host_.showContextMenu(pointer.global, canvas);
        return;
    }

    if (pan) {
        fields_.panAnchor = pointer.global;
        fields_.isPanning = true;
        return;
    }
    // A marquee starts only on empty canvas with the left button held alone.
    if (pointer.buttons != Qt::LeftButton || hit.node)
        return;
    fields_.marqueeStart = canvas;
    fields_.marqueeEnd = canvas;
    fields_.marqueeBase.clear();
    // With Shift, the selection at press time becomes the marquee's base, so the marquee adds to
    // it rather than replacing it.
    if (pointer.modifiers & Qt::ShiftModifier) {
        fields_.marqueeBase = fields_.multiSelection;
        if (fields_.selectedUid)
            fields_.marqueeBase.insert(*fields_.selectedUid);
    }
    host_.viewChanged();
}

void WfCanvasController::move(const Pointer& pointer)
{
    const QPointF canvas = toCanvas(pointer.area);
    bool changed = false;
    // Once past the drag distance, the gesture stays moved even if the pointer comes back, so it
    // can no longer end as a tap.
    if (gesture_ && QLineF(gesture_->pressGlobal, pointer.global).length() >= dragDistance_)
        gesture_->moved = true;

    // Priority is pan, then marquee, then card drag. A pan keeps going only while its button or
    // Space is still held.
    if (fields_.isPanning && fields_.panAnchor &&
        (pointer.buttons == Qt::MiddleButton || pointer.spaceHeld)) {
        // Global deltas move the pan in screen pixels, whatever the zoom.
        fields_.pan += pointer.global - *fields_.panAnchor;
        fields_.panAnchor = pointer.global;
        changed = true;
    } else if (fields_.marqueeStart && pointer.buttons == Qt::LeftButton) {
        updateMarquee(canvas);
        changed = true;
    } else if (gesture_ && gesture_->node && pointer.buttons == Qt::LeftButton && !pointer.spaceHeld) {
        dragCard(gesture_->node, pointer);
        changed = true;
    }
    if (gesture_)
        gesture_->lastGlobal = pointer.global;
    if (fields_.pendingFrom) {
        fields_.pendingCursor = canvas;
        changed = true;
    }
    if (changed)
        host_.viewChanged();
}

void WfCanvasController::dragCard(const std::shared_ptr<WfNode>& node, const Pointer& pointer)
{
    // Screen movement scales by 1/zoom: at zoom 0.5, a 10 px move shifts the card 20 canvas units.
    const QPointF delta = (pointer.global - gesture_->lastGlobal) / fields_.zoom;
    const QPointF next(std::max(0.0, node->position.x() + delta.x()),
                       std::max(0.0, node->position.y() + delta.y()));
    // A node the graph no longer holds only has its own position updated.
    if (graph_.hasNode(node->uid))
        graph_.moveNode(node->uid, next);
    else
        node->position = next;

    // Auto-pan needs the screen size that pointerOf sets before each event.
    if (screenSize_.isEmpty())
        return;
    const double x = pointer.screen.x();
    const double y = pointer.screen.y();
    const double left = kAreaOffset.x() + 80;
    const double top = kAreaOffset.y() + 80;
    // Within 80 px of an edge, the view pans by kAutoPanStep toward the hidden side. The left and
    // top edges are measured from kAreaOffset, and on a screen narrower than 160 px the right-edge
    // test overrides the left.
    double dx = x < left ? kAutoPanStep : 0;
    if (x > screenSize_.width() - 80)
        dx = -kAutoPanStep;
    double dy = y < top ? kAutoPanStep : 0;
    if (y > screenSize_.height() - 80)
        dy = -kAutoPanStep;
    fields_.pan += QPointF(dx, dy);
}

void WfCanvasController::release(Qt::MouseButton button, const Pointer& pointer)
{
    // The gesture is taken and all press state cleared before any host call, so no later step sees
    // a stale gesture.
    const std::optional<Gesture> gesture = std::move(gesture_);
    gesture_.reset();
    fields_.panAnchor.reset();
    fields_.isPanning = false;
    fields_.marqueeStart.reset();
    fields_.marqueeEnd.reset();
    fields_.marqueeBase.clear();

    if (button == Qt::LeftButton && gesture && gesture->primary) {
        // A tap needs both an end point within the drag distance and no earlier move past it.
        const bool tap =
            QLineF(gesture->pressGlobal, pointer.global).length() < dragDistance_ && !gesture->moved;
        if (gesture->node) {
            if (tap)
                tapCard(gesture->node, gesture->part, pointer.modifiers);
            // Every primary release on a card schedules an autosave, whether the card was tapped
            // or dragged.
            host_.scheduleAutoSave();
        } else if (tap) {
            tapCanvas();
        }
    }
    host_.viewChanged();
}

void WfCanvasController::tapCanvas()
{
    host_.requestFocus();
    fields_.selectedUid.reset();
    fields_.pendingFrom.reset();
    fields_.pendingCursor.reset();
}

void WfCanvasController::tapCard(const std::shared_ptr<WfNode>& node, Part part,
                                 Qt::KeyboardModifiers modifiers)
{
    const QString uid = node->uid;
    switch (part) {
    case Part::closeButton:
        removeNode(uid);
        return;
    case Part::inputHandle: {
        // Distinct incoming connections are gathered first, so removing them does not change the
        // list being walked.
        QList<WfConnection> incoming;
        for (const WfConnection& connection : graph_.persistConns()) {
            if (connection.to == uid && !incoming.contains(connection))
                incoming.append(connection);
        }
        for (const WfConnection& connection : incoming)
            graph_.removeConnection(connection);
        return;
    }
    case Part::outputPort:
        // A second tap on the same port cancels the pending wire.
        if (fields_.pendingFrom == uid) {
            fields_.pendingFrom.reset();
            fields_.pendingCursor.reset();
        } else {
            const QSizeF size = node->nodeSize();
            fields_.pendingFrom = uid;
            // The loose end of the wire starts 5 units right of the middle of the card's right
            // edge.
            fields_.pendingCursor = node->position + QPointF(size.width() + 5, size.height() / 2);
        }
        return;
    case Part::body:
    case Part::none:
        break;
    }

    host_.requestFocus();
    // With a wire pending, a tap on another card's body tries to connect it, and the pending wire
    // is dropped whether or not it connects. A tap on the source card's own body falls through to
    // selection.
    if (fields_.pendingFrom && fields_.pendingFrom != uid) {
        const WfConnection wire{*fields_.pendingFrom, uid};
        if (graph_.canConnect(wire)) {
            graph_.addConnection(wire);
            host_.scheduleAutoSave();
        }
        fields_.pendingFrom.reset();
        fields_.pendingCursor.reset();
        return;
    }
    // Shift toggles the card in the multi-selection but makes it the single selected card either
    // way.
    if (modifiers & Qt::ShiftModifier) {
        if (fields_.multiSelection.contains(uid))
            fields_.multiSelection.remove(uid);
        else
            fields_.multiSelection.insert(uid);
        fields_.selectedUid = uid;
        return;
    }
    // Highlight is read before clearing, so a tap on a selected or multi-selected card clears all
    // selection, and a tap on any other card selects it alone.
    const bool highlighted = isHighlighted(uid);
    fields_.multiSelection.clear();
    if (highlighted)
        fields_.selectedUid.reset();
    else
        fields_.selectedUid = uid;
}

void WfCanvasController::removeNode(const QString& uid)
{
    graph_.removeNode(uid);
    if (fields_.selectedUid == uid)
        fields_.selectedUid.reset();
    fields_.multiSelection.remove(uid);
    host_.scheduleAutoSave();
}

void WfCanvasController::updateMarquee(QPointF canvas)
{
    fields_.marqueeEnd = canvas;
    const QRectF rect = marqueeRect(*fields_.marqueeStart, canvas);
    fields_.multiSelection = fields_.marqueeBase;
    for (const auto& node : graph_.persistNodes()) {
        const QSizeF size = node->nodeSize();
        const QPointF at = node->position;
        if (rect.right() > at.x() && rect.left() < at.x() + size.width() && rect.bottom() > at.y() &&
            rect.top() < at.y() + size.height())
            fields_.multiSelection.insert(node->uid);
    }
}

bool WfCanvasController::key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool textFieldFocused)
{
    // Returning false leaves auto-repeats and keys typed into text fields to other handlers.
    if (autoRepeat || textFieldFocused)
        return false;
    const bool control = modifiers & Qt::ControlModifier;
    if (control && key == Qt::Key_C) {
        copyNode();
        return true;
    }
    if (control && key == Qt::Key_V) {
        // Ctrl+V is consumed even when the host refuses the paste.
        if (!host_.refuseAttempt())
            pasteNode();
        return true;
    }
    // Delete and Backspace act only on selectedUid; nodes only in the multi-selection are not
    // removed.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && fields_.selectedUid) {
        if (!host_.refuseAttempt())
            deleteSelected();
        return true;
    }
    return false;
}

void WfCanvasController::addNode(const WfBlueprint& blueprint, QPointF canvas)
{
    if (host_.refuseAttempt())
        return;
    graph_.addNode(WfNode::create(blueprint, canvas));
    host_.scheduleAutoSave();
    host_.viewChanged();
}

QPointF WfCanvasController::dropPoint(QPointF copyTopLeft, QPointF pan, double zoom)
{
    // Takes the canvas area's offset off the screen point, then inverts pan and zoom; each axis is
    // clamped to [0, kMaxDropCoordinate].
    const QPointF point = (copyTopLeft - kAreaOffset - pan) / zoom;
    return {std::clamp(point.x(), 0.0, kMaxDropCoordinate), std::clamp(point.y(), 0.0, kMaxDropCoordinate)};
}

void WfCanvasController::dropBlueprint(const WfBlueprint& blueprint, QPointF copyTopLeft)
{
    addNode(blueprint, dropPoint(copyTopLeft, fields_.pan, fields_.zoom));
}

void WfCanvasController::deleteSelected()
{
    if (!fields_.selectedUid || host_.refuseAttempt())
        return;
    graph_.removeNode(*fields_.selectedUid);
    fields_.selectedUid.reset();
    host_.scheduleAutoSave();
    host_.viewChanged();
}

void WfCanvasController::clearAll()
{
    if (host_.refuseAttempt())
        return;
    graph_.clearAll();
    fields_.selectedUid.reset();
    fields_.pendingFrom.reset();
    fields_.pendingCursor.reset();
    host_.viewChanged();
}

void WfCanvasController::copyNode()
{
    if (!fields_.selectedUid)
        return;
    const auto node = graph_.node(*fields_.selectedUid);
    if (!node)
        return;
    // Keeps the node itself; the copy is cloned at paste time, so it reflects any edits made after
    // Ctrl+C.
    fields_.copiedNode = node;
    host_.showSnack(QStringLiteral("Đã sao chép \"") + node->blueprint.name + QLatin1Char('"'));
}

void WfCanvasController::pasteNode()
{
    if (!fields_.copiedNode || host_.refuseAttempt())
        return;
    // Each paste offsets from the copied node, not the last copy, so repeated pastes land on the
    // same spot.
    const auto copy = fields_.copiedNode->clone(fields_.copiedNode->position + kPasteOffset);
    graph_.addNode(copy);
    fields_.selectedUid = copy->uid;
    host_.viewChanged();
    host_.showSnack(QStringLiteral("Đã dán \"") + copy->blueprint.name + QLatin1Char('"'));
}

void WfCanvasController::normalizePositions()
{
    // Each axis is fixed separately, and moveNode runs only for nodes that actually changed.
    for (const auto& node : graph_.persistNodes()) {
        QPointF at = node->position;
        if (at.x() < 0)
            at.setX(kNegativeReplacement);
        if (at.y() < 0)
            at.setY(kNegativeReplacement);
        if (at != node->position)
            graph_.moveNode(node->uid, at);
    }
}

} // namespace velantis

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_edit_gate.h"

namespace velantis {

class WfNode;
class WfState;
struct WfBlueprint;

// The pointer and key rules of the workflow canvas, free of widgets: the canvas feeds it its events
// with positions in the canvas area, in global terms and relative to the whole builder screen, and it
// changes the graph and the visit's fields. A press and release that moved less than the drag distance
// is a tap; a primary move that started on a card drags that card from the first move. While the host
// refuses edits, no press but a pan and no editing key or command has any effect, and the host says
// why. What it cannot do itself (focus, the menu, the unsaved timer, messages, a repaint) it asks of
// its Host. UI thread.
class WfCanvasController final {
public:
    // A host that never refuses edits keeps the gate's defaults.
    class Host : public WfEditGate {
    public:
        virtual void requestFocus() = 0;
        virtual void showContextMenu(QPointF globalPoint, QPointF canvasPoint) = 0;
        virtual void scheduleAutoSave() = 0;
        virtual void showSnack(const QString& text) = 0;
        // The fields or the graph changed: draw again.
        virtual void viewChanged() = 0;
        bool refusesEdits() const override { return false; }
        void sayEditsRefused() override {}
    };

    // Which control of a card a canvas point falls on; only the parts inside the card count.
    enum class Part { none, body, inputHandle, outputPort, closeButton };
    struct Hit {
        std::shared_ptr<WfNode> node;
        Part part = Part::none;
    };

    struct Pointer {
        // Relative to the canvas area's top-left corner.
        QPointF area;
        QPointF global;
        // Relative to the builder screen's top-left corner.
        QPointF screen;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        bool spaceHeld = false;
    };

    static constexpr double kMinZoom = 0.3;
    static constexpr double kMaxZoom = 3.0;
    static constexpr double kZoomStep = 0.1;
    // Palette width and top-bar height: the canvas area's place in the builder screen.
    static constexpr QPointF kAreaOffset{180, 52};
    static constexpr double kMaxDropCoordinate = 99800;
    static constexpr double kAutoPanStep = 12;

    WfCanvasController(WfState& graph, WfCanvasFields& fields, Host& host);

    void setDragDistance(double distance) { dragDistance_ = distance; }
    // The builder screen's size, for the edge auto-pan; empty: no auto-pan.
    void setScreenSize(QSizeF size) { screenSize_ = size; }

    QPointF toCanvas(QPointF area) const;
    // The topmost card under a canvas point (the last in node order); right and bottom edges excluded.
    Hit hitTest(QPointF canvas) const;
    bool isOverNode(QPointF canvas) const;
    static Part partAt(const WfNode& node, QPointF local);
    static bool isNote(const WfNode& node);

    void wheel(double deltaY, Qt::KeyboardModifiers modifiers);
    // `button` is the button that went down; `pointer.buttons` all buttons now held.
    void press(Qt::MouseButton button, const Pointer& pointer);
    void move(const Pointer& pointer);
    void release(Qt::MouseButton button, const Pointer& pointer);
    // Ctrl+C, Ctrl+V, Delete and Backspace; false when the key is left to others.
    bool key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool textFieldFocused);

    void addNode(const WfBlueprint& blueprint, QPointF canvas);
    // A palette card released with its copy's top-left at `copyTopLeft` (builder-screen coordinates).
    void dropBlueprint(const WfBlueprint& blueprint, QPointF copyTopLeft);
    static QPointF dropPoint(QPointF copyTopLeft, QPointF pan, double zoom);
    void deleteSelected();
    void clearAll();
    void copyNode();
    void pasteNode();
    // Negative coordinates become 50; run whenever the canvas syncs, never while painting.
    void normalizePositions();

    bool isHighlighted(const QString& uid) const;
    static QRectF marqueeRect(QPointF a, QPointF b);

private:
    struct Gesture {
        std::shared_ptr<WfNode> node;
        Part part = Part::none;
        QPointF pressGlobal;
        QPointF lastGlobal;
        bool moved = false;
        bool primary = false;
    };

    void updateMarquee(QPointF canvas);
    void tapCard(const std::shared_ptr<WfNode>& node, Part part, Qt::KeyboardModifiers modifiers);
    void tapCanvas();
    void dragCard(const std::shared_ptr<WfNode>& node, const Pointer& pointer);
    void removeNode(const QString& uid);

    WfState& graph_;
    WfCanvasFields& fields_;
    Host& host_;
    double dragDistance_ = 10;
    QSizeF screenSize_;
    std::optional<Gesture> gesture_;
};

} // namespace velantis

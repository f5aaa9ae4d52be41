#pragma once

#include <QWidget>

#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

namespace velantis {

class WfCanvasController;
class WfState;
struct WfCanvasFields;

// The canvas area of the workflow screen: one widget that paints the graph with WfCanvasPainter and
// hands every pointer event, in canvas-area, global and builder-screen terms, to the controller.
// `screen` is the builder screen it lies in (for the edge auto-pan and drop points).
class WfCanvas final : public QWidget {
    Q_OBJECT
public:
    WfCanvas(WfState& graph, WfCanvasFields& fields, WfCanvasController& controller, QWidget* screen,
             QWidget* parent = nullptr);

    WfCanvasPainter& painter() { return painter_; }
    // Repaints what shows the run flags of the node with that uid: its card and the wires into it. An
    // empty uid (several nodes at once) or one the graph no longer holds repaints the whole canvas.
    void repaintNodeFlags(const QString& uid);
    void setPulse(double pulse) { pulse_ = pulse; }
    void setSpin(double spin) { spin_ = spin; }
    // Space held on the screen: a primary drag pans.
    void setSpaceHeld(bool held) { spaceHeld_ = held; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    template <class Event> auto pointerOf(const Event* event) const;
    // Blurs the painter's shadows from `step` on, one in each later turn of the event loop.
    void warmShadowsFrom(int step);

    WfState& graph_;
    WfCanvasFields& fields_;
    WfCanvasController& controller_;
    QWidget* screen_;
    WfCanvasPainter painter_;
    double pulse_ = 0.3;
    double spin_ = 0;
    bool spaceHeld_ = false;
    bool shadowsWarm_ = false;
};

} // namespace velantis

#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace velantis {

class PtsAiWorkspaceState;

// The workspace's canvas area: a checkerboard; the drop zone while a tool that takes a photo has
// none; otherwise the content (the compare view, the result or the photo, fitted whole) with the
// brush strokes over it, scaled by the zoom and moved by the pan about the area's centre; during a
// run the progress card over everything.
//
// Pointer: a drag draws while the brush shows, moves the divider while the compare view shows, and
// pans otherwise; a touchpad pinch zooms (compounding within the gesture) and pans with its focal
// point. A press on the drop zone opens the picker; a local file dropped on it is loaded. Strokes are
// mapped into the photo's pixels at each event, so they stay on their spot whatever the zoom, pan or
// size of the area.
class PtsCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckerSquare = 16;

    PtsCanvas(PtsAiWorkspaceState& state, QWidget* parent);

    // Content coordinates (before zoom and pan) of a point of the widget, and back.
    QPointF toContent(const QPointF& point) const;
    QPointF toWidget(const QPointF& content) const;
    // The photo fitted whole into the area, in content coordinates.
    QRectF photoRect() const;
    // The photo pixel under a point of the widget.
    QPointF imagePointAt(const QPointF& point) const;
    // Photo pixels per content unit: a brush of N units covers N × this pixels.
    double imageUnitsPerContentUnit() const;
    // The drop zone's box, in widget coordinates.
    QRectF dropZoneRect() const;
    // The divider's x, in widget coordinates.
    double dividerX() const;
    // Repaints the pulsing circles only.
    void updatePulse();

    // The checkerboard of `size`.
    static void paintChecker(QPainter& painter, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { None, Drawing, Divider, Panning };

    void paintDropZone(QPainter& painter);
    void paintContent(QPainter& painter);
    void paintCompare(QPainter& painter);
    void paintStrokes(QPainter& painter);
    void paintProgress(QPainter& painter);
    QRectF progressCircle() const;
    QRectF dropCircle() const;

    PtsAiWorkspaceState& state_;
    Drag drag_ = Drag::None;
    QPointF last_;
    double pinchScale_ = 1;
    QPointF pinchFocus_;
};

} // namespace velantis

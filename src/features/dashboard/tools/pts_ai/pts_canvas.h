#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "features/dashboard/tools/pts_ai/pts_canvas_geometry.h"
#include "features/dashboard/tools/pts_ai/pts_stroke_layer.h"
#include "features/dashboard/tools/pts_ai/stroke.h"

class QWindow;

namespace velantis {

class PtsAiWorkspaceState;

// The workspace's canvas area: a checkerboard; the drop zone while a tool that takes a photo has
// none; otherwise the content (the compare view, the result or the photo, fitted whole) with the
// brush strokes over it, scaled by the zoom and moved by the pan about the area's centre; during a
// run the progress card over everything.
//
// Pointer: the primary button's press, moves and release go to the state, which keeps the area's
// size and maps them (a drag draws, moves the divider or pans); a touchpad pinch zooms (compounding
// within the gesture) and pans with its focal point; a local file dropped on the drop zone is loaded.
// Strokes are mapped into the photo's pixels at each event, so they stay on their spot whatever the
// zoom, pan or size of the area.
//
// Painting costs what changes: the still part (the checkerboard and the content; in the compare view
// the photo's side and the result's side apart) is kept as a picture of the area, made again only
// when the view or the content changes. The finished strokes are kept apart in a layer of the photo's
// whole extent (PtsStrokeLayer), each drawn into it once: a pan moves that layer, a zoom or a resize
// shows it scaled until it is drawn again off the UI thread. A paint copies the exposed part of both
// pictures and draws over them the part of the current stroke, the divider and the progress card it
// crosses. A move of the brush repaints the last segment only,
// a move of the divider the strip it crosses, a progress tick the card.
class PtsCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckerSquare = 16;

    PtsCanvas(PtsAiWorkspaceState& state, QWidget* parent);

    // The state's mapping at this widget's size.
    PtsCanvasGeometry geometry() const;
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
    // Repaints the last segment of the current stroke (its dot for the first point).
    void updateStrokeTip();
    // Repaints where the finished stroke lies.
    void updateLastStroke();
    // Repaints the strip between the divider at `previousSplit` and where it is now.
    void updateDivider(double previousSplit);
    // Repaints the progress card.
    void updateProgressCard();
    // Whether the area can be seen: shown, and its window neither minimised nor unmapped.
    bool isSeen() const;
    // Whether the finished strokes are shown as drawn for the current view (none is being drawn again).
    bool strokesSettled() const;
    // How many strokes the UI thread has drawn into the finished strokes' layer.
    int strokesDrawnHere() const { return strokeLayer_.strokesDrawnHere(); }
    // Whether a file is being dragged over the drop zone.
    bool dropHovered() const { return dropHovered_; }

    // The checkerboard of `size`.
    static void paintChecker(QPainter& painter, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the still picture shows; a change of any of these makes it again.
    struct SceneKey {
        QSize size;
        qreal ratio = 1;
        double zoom = 1;
        QPointF pan;
        int content = 0;
        qint64 photo = 0;
        qint64 result = 0;
        QSize photoSize;
        QSize resultSize;
        bool dropZone = false;
        bool dropHovered = false;
        bool operator==(const SceneKey&) const = default;
    };

    SceneKey sceneKey() const;
    void refreshScene();
    // The checkerboard with `picture` over it, drawn into `layer` (in its own pixels when it already has
    // the area's size).
    void makeLayer(QImage& layer, const QImage& picture, const QSize& pictureSize);
    // Where the photo's pixels land on the area now.
    PtsStrokeLayer::View strokeView() const;
    // The drop zone without its circle, which is drawn over it at each paint.
    void paintDropZoneFrame(QPainter& painter);
    // A breathing circle with its glyph centred on `centre`, at the pulse's scale, from `sprite`,
    // drawn once at the largest scale: a tick of the pulse costs a small scaled copy.
    void paintPulseCircle(QPainter& painter, QImage& sprite, const QPointF& centre, qreal diameter,
                          char16_t glyph, qreal glyphSize) const;
    void paintCompareMarks(QPainter& painter);
    QPointF strokePoint(const QPointF& imagePoint) const;
    qreal strokeWidth(const Stroke& stroke) const;
    void paintProgress(QPainter& painter);
    QRectF progressCard() const;
    QRectF progressCircle() const;
    QRectF dropCircle() const;
    void watchWindow();

    PtsAiWorkspaceState& state_;
    double pinchScale_ = 1;
    QPointF pinchFocus_;
    bool dropHovered_ = false;

    // The still picture: the content (the result's side in the compare view); in the compare view
    // `photoSide_` is the photo's side.
    SceneKey sceneKey_;
    QImage scene_;
    QImage photoSide_;
    PtsStrokeLayer strokeLayer_;
    QPointer<QWindow> watched_;
    // The checkerboard, at least as large as the area.
    QImage checker_;
    QImage dropSprite_;
    QImage cardSprite_;
};

} // namespace velantis

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace velantis {

// Where things lie on the workspace's canvas area of `area`: the content box (the area itself before
// zoom and pan), scaled by `zoom` and moved by `pan` about the area's centre, the photo of `photo`
// pixels fitted whole into it, and the drop zone's box at the centre. Both the canvas that draws and
// the workspace state that takes the pointer map through it, so a stroke lands where it is drawn.
// A plain value; thread-safe.
struct PtsCanvasGeometry {
    static constexpr QSizeF kDropZone{380, 320};

    QSizeF area;
    double zoom = 1;
    QPointF pan;
    QSizeF photo;

    // Content coordinates (before zoom and pan) of a point of the area, and back.
    QPointF toContent(const QPointF& point) const;
    QPointF toArea(const QPointF& content) const;
    // The photo fitted whole into the area, in content coordinates.
    QRectF photoRect() const;
    // The photo pixel under a point of the area.
    QPointF imagePointAt(const QPointF& point) const;
    // Photo pixels per content unit: a brush of N units covers N × this pixels.
    double imageUnitsPerContentUnit() const;
    // The drop zone's box, in area coordinates.
    QRectF dropZoneRect() const;
    // The compare view's divider at `split` of the content's width, as an x of the area.
    double dividerX(double split) const;
};

} // namespace velantis

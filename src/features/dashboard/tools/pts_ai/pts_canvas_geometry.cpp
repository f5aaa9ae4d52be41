/*
 * Converts between the canvas area and the unzoomed content box: a point of the area becomes
 * content by undoing the pan and zoom about the area's centre, and content maps back the same way.
 * The photo's box and pixel mapping go through PtsMask.
 */
#include "features/dashboard/tools/pts_ai/pts_canvas_geometry.h"

#include "features/dashboard/tools/pts_ai/pts_mask.h"

namespace velantis {

QPointF PtsCanvasGeometry::toContent(const QPointF& point) const
{
    const QPointF centre = QRectF(QPointF(), area).center();
    // Example: with an 800×600 area, zoom 2 and no pan, point (600,300) gives centre (400,300) +
    // (200,0)/2 = (500,300).
    return centre + (point - centre - pan) / zoom;
}

QPointF PtsCanvasGeometry::toArea(const QPointF& content) const
{
    const QPointF centre = QRectF(QPointF(), area).center();
    return centre + pan + (content - centre) * zoom;
}

QRectF PtsCanvasGeometry::photoRect() const
{
    return PtsMask::fitted(QRectF(QPointF(), area), photo);
}

QPointF PtsCanvasGeometry::imagePointAt(const QPointF& point) const
{
    return PtsMask::toImage(toContent(point), photoRect(), photo);
}

double PtsCanvasGeometry::imageUnitsPerContentUnit() const
{
    const QRectF fitted = photoRect();
    // An empty fitted box returns 1, so brush widths never divide by zero.
    return fitted.isEmpty() ? 1.0 : photo.width() / fitted.width();
}

QRectF PtsCanvasGeometry::dropZoneRect() const
{
    const QPointF centre = QRectF(QPointF(), area).center();
    return {centre.x() - kDropZone.width() / 2, centre.y() - kDropZone.height() / 2, kDropZone.width(),
            kDropZone.height()};
}

double PtsCanvasGeometry::dividerX(double split) const
{
    return toArea(QPointF(area.width() * split, 0)).x();
}

} // namespace velantis

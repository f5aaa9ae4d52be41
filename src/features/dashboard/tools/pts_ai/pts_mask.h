#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "features/dashboard/tools/pts_ai/stroke.h"

class QPainter;

namespace velantis {

// The brush tool's mask: the photo's own pixels under drawing strokes turn white, and erasing
// strokes give them back, so the service sees the areas to change as white. The strokes are in the
// pixels of the photo turned upright (as shown), so the masked photo is upright too. Also the
// mapping between the canvas's content box and the photo's pixels. Pure functions; thread-safe.
class PtsMask final {
public:
    PtsMask() = delete;

    // `image` fitted whole into `area`, centred.
    static QRectF fitted(const QRectF& area, const QSizeF& image);
    // A point of the content box into photo pixels, and back, through the photo's fitted rectangle.
    static QPointF toImage(const QPointF& point, const QRectF& fitted, const QSizeF& image);
    static QPointF fromImage(const QPointF& point, const QRectF& fitted, const QSizeF& image);

    // Draws `strokes` in order with `painter` as the mask sees them (white draws, black erases); a
    // one-point stroke is a dot of its width.
    static void drawStrokes(QPainter& painter, const QList<Stroke>& strokes);
    // `photo` with the strokes' areas white.
    static QImage paint(const QImage& photo, const QList<Stroke>& strokes);
    // The photo bytes to send: unchanged without strokes; else the painted photo upright at its full
    // size, PNG for a PNG photo and JPEG quality 90 otherwise. Empty when the strokes cannot be
    // applied (the bytes hold no picture, the photo is past the workspace's bound, or the encoding
    // fails): the unmarked photo must never go in its place.
    static QByteArray apply(const QByteArray& photo, const QList<Stroke>& strokes);
};

} // namespace velantis

#pragma once

#include <QList>
#include <QPointF>

namespace velantis {

// One brush stroke over the photo, in the photo's own pixels (so it stays on its spot whatever the
// zoom, pan or window size): its points in the order drawn (never empty), its width, and whether it
// erases the mask instead of adding to it. Immutable once finished.
struct Stroke {
    QList<QPointF> points;
    qreal size = 0;
    bool erase = false;
};

} // namespace velantis

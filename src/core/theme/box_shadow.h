#pragma once

#include <QColor>
#include <QPointF>

namespace velantis {

// One shadow drawn behind a box, described as data so that the service layer needs no widgets.
struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;

    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

} // namespace velantis

#pragma once

#include <QPointF>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "core/workflow/wf_cat.h"

namespace velantis {

class WfNode;

// What one visit of the workflow screen keeps about the canvas: selection, copied node, the wire being
// drawn, zoom and pan, the marquee and the open palette section. Made afresh on each entry of the tab;
// the graph itself is the process-wide WfState. Canvas points are in canvas units; `pan` is in pixels
// of the canvas area.
struct WfCanvasFields {
    std::optional<QString> selectedUid;
    // The live node Ctrl+C took, also after it left the graph.
    std::shared_ptr<WfNode> copiedNode;
    QSet<QString> multiSelection;
    std::optional<QString> pendingFrom;
    std::optional<QPointF> pendingCursor;
    double zoom = 1.0;
    QPointF pan;
    bool isPanning = false;
    std::optional<QPointF> panAnchor;
    std::optional<QPointF> marqueeStart;
    std::optional<QPointF> marqueeEnd;
    QSet<QString> marqueeBase;
    std::optional<WfCat> expandedCat = WfCat::input;
    double flowPhase = 0.0;
};

} // namespace velantis

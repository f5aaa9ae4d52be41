#pragma once

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "core/workflow/wf_blueprint.h"

namespace velantis {

class WfState;

// One node of the workflow graph. The graph holds it through a shared pointer; the copy buffer and a
// running workflow may hold the same pointer, so a node deleted from the graph stays usable for them.
// Its fields are written in place by the editor, the property panel and the run (UI thread only);
// whoever writes tells the graph through WfState::notifyNodeChanged.
class WfNode final {
public:
    // What became of the library save (gallery or video library) of the node's last result: none when
    // that result is not kept there, pending until the save ends.
    enum class LibrarySave { none, pending, saved, failed };

    WfNode(QString uid, WfBlueprint blueprint, QPointF position, QVariantMap config = {});

    // A new node at a canvas position with a fresh uid in the process-wide graph.
    static std::shared_ptr<WfNode> create(const WfBlueprint& blueprint, QPointF position);
    // The uid is the type id, "_", the epoch milliseconds and draw() (0..998) run together; draw() is
    // called again while the uid is already in `graph`, since two nodes under one uid would share wires.
    static std::shared_ptr<WfNode> create(const WfBlueprint& blueprint, QPointF position,
                                          const WfState& graph, qint64 nowMs,
                                          const std::function<int()>& draw);

    // A copy for pasting at `at` with a fresh uid: settings, bytes and file path copied, the run
    // flags cleared.
    std::shared_ptr<WfNode> clone(QPointF at) const;

    // Card size in canvas units, worked out afresh from the type, configuration and bytes.
    QSizeF nodeSize() const;
    // The only node types whose bytes come from the user rather than from running.
    bool isUploadNode() const;

    const QString uid;
    const WfBlueprint blueprint;
    QPointF position;
    QVariantMap config;
    bool running = false;
    bool done = false;
    bool error = false;
    std::optional<QByteArray> outputBytes;
    std::optional<QString> filePath;
    LibrarySave librarySave = LibrarySave::none;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/workflow/wf_connection.h"

namespace velantis {

class WfState;

// What a save stores of the graph, copied at one moment: each node's uid, type, position, settings and
// bytes, and the connections. Later edits of the graph do not reach it, so a save that waits for
// uploads still writes the graph as it was when the user asked. Value type; taken on the UI thread.
struct WfGraphSnapshot {
    struct Node {
        QString uid;
        QString bpId;
        QPointF position;
        QVariantMap config;
        std::optional<QByteArray> bytes;

        friend bool operator==(const Node&, const Node&) = default;
    };

    QList<Node> nodes;
    QList<WfConnection> connections;

    static WfGraphSnapshot take(const WfState& graph);

    friend bool operator==(const WfGraphSnapshot&, const WfGraphSnapshot&) = default;
};

} // namespace velantis

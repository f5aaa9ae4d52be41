#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>

#include "core/workflow/wf_connection.h"
#include "core/workflow/wf_graph_snapshot.h"
#include "core/workflow/wf_node.h"

namespace velantis {

// Turns the graph into the node and connection maps of a saved workflow and back.
//
// Saving uploads each node's picture, one node after another, to the image host's folder
// "workflow-images" and stores the address; a node whose upload fails is stored without a picture
// (with a diagnostic line when the upload threw). A video result is never sent: the image host takes
// pictures only, so such a node is stored without its bytes. Loading builds new nodes and leaves the
// process-wide graph alone, so the caller can put the result in place at once. A node of an unknown
// type is left out; a node or connection whose keys are missing or of the wrong kind, or a node that
// repeats an earlier uid, is skipped with a diagnostic line. Pictures are fetched one after another
// through WfImageSource. UI thread only.
class WfSerializer final {
public:
    WfSerializer() = delete;

    using NodePtr = std::shared_ptr<WfNode>;

    struct LoadedGraph {
        QList<NodePtr> nodes;
        QList<WfConnection> connections;
    };

    static QCoro::Task<QList<QVariantMap>> serializeNodesAsync(WfGraphSnapshot snapshot);
    static QList<QVariantMap> serializeConns(const WfGraphSnapshot& snapshot);
    // Whether saving leaves out some node's video.
    static bool leavesOutVideo(const WfGraphSnapshot& snapshot);
    static QCoro::Task<LoadedGraph> deserializeAsync(QList<QVariantMap> nodes,
                                                     QList<QVariantMap> connections);
};

} // namespace velantis

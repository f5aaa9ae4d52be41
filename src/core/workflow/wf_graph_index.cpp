/*
 * Builds the three lookup tables of WfGraphIndex in its constructor and answers read-only queries
 * from them.
 */
#include "core/workflow/wf_graph_index.h"

namespace velantis {

WfGraphIndex::WfGraphIndex(const QList<NodePtr>& nodes, const QList<WfConnection>& connections)
{
    firstByUid_.reserve(nodes.size());
    for (const NodePtr& node : nodes) {
        // Only the first node of a repeated uid is kept, so later duplicates are invisible to
        // every lookup.
        if (!firstByUid_.contains(node->uid))
            firstByUid_.insert(node->uid, node);
    }
    for (const WfConnection& connection : connections) {
        targetsBySource_[connection.from].append(connection.to);
        // Parents are resolved through the node table built just above, so nodes must be indexed
        // before the wires. A wire from an unknown uid leaves no parent entry.
        if (NodePtr parent = node(connection.from))
            parentsByTarget_[connection.to].append(std::move(parent));
    }
}

const QList<QString>& WfGraphIndex::targetsOf(const QString& uid) const
{
    // A shared empty list lets an unknown uid get a reference back without an entry being inserted
    // into the hash.
    static const QList<QString> none;
    const auto found = targetsBySource_.constFind(uid);
    return found == targetsBySource_.cend() ? none : *found;
}

const QList<WfGraphIndex::NodePtr>& WfGraphIndex::parentsOf(const QString& uid) const
{
    static const QList<NodePtr> none;
    const auto found = parentsByTarget_.constFind(uid);
    return found == parentsByTarget_.cend() ? none : *found;
}

} // namespace velantis

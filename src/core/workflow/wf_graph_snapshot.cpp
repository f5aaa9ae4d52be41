/*
 * Copies the graph's persisted nodes and connections into plain records for a save.
 */
#include "core/workflow/wf_graph_snapshot.h"

#include "core/workflow/wf_state.h"

namespace velantis {

WfGraphSnapshot WfGraphSnapshot::take(const WfState& graph)
{
    WfGraphSnapshot snapshot;
    snapshot.nodes.reserve(graph.persistNodes().size());
    for (const WfState::NodePtr& node : graph.persistNodes())
        snapshot.nodes.append(
            {node->uid, node->blueprint.id, node->position, node->config, node->outputBytes});
    snapshot.connections = graph.persistConns();
    return snapshot;
}

} // namespace velantis

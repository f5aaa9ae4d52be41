/*
 * Implements the process-wide workflow graph: an ordered node list and connection list, plus the
 * open workflow's id, name and unsaved flag. A lookup index is built lazily by index(), and every
 * mutation that adds or drops a node or wire throws it away. Each mutator edits the lists first,
 * then emits its specific signal before changed(), so a listener that reads back sees the new
 * graph. Whole-graph swaps bump epoch_ and hand the old nodes to a pool thread, but only after the
 * signals have gone out. topoLevels() reads the index to split the graph into levels for a run.
 */
#include "core/workflow/wf_state.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace velantis {

// The name starts at the default, so a fresh state matches the one that clearAll() and
// resetForTests() leave.
WfState::WfState(QObject* parent) : QObject(parent), currentWorkflowName_(defaultWorkflowName())
{
}

WfState& WfState::instance()
{
    // A function-local static: it is built on the first call and shared by every later caller for
    // the life of the process.
    static WfState state;
    return state;
}

QString WfState::defaultWorkflowName()
{
    return QStringLiteral("Workflow mới");
}

WfState::NodePtr WfState::node(const QString& uid) const
{
    // Delegates to the index, so the first lookup after a change pays for a rebuild.
    return index()->node(uid);
}

std::shared_ptr<const WfGraphIndex> WfState::index() const
{
    // Built from the lists as they are at this moment; addNode, removeNode, the connection edits
    // and the whole-graph swaps reset index_, so the next call rebuilds it.
    if (!index_)
        index_ = std::make_shared<const WfGraphIndex>(persistNodes_, persistConns_);
    return index_;
}

void WfState::addNode(NodePtr node)
{
    Q_ASSERT(node);
    // The uid is copied before the move, because node is empty afterwards.
    const QString uid = node->uid;
    persistNodes_.append(std::move(node));
    index_.reset();
    emit nodeAdded(uid);
    emit changed();
}

void WfState::removeNode(const QString& uid)
{
    // Only the first node with that uid is erased; an unknown uid returns before any list changes
    // or any signal.
    const auto found = std::find_if(persistNodes_.begin(), persistNodes_.end(),
                                    [&uid](const NodePtr& candidate) { return candidate->uid == uid; });
    if (found == persistNodes_.end())
        return;
    persistNodes_.erase(found);
    // Wires that name the uid at either end go too, so no wire of the graph points at the node
    // just erased.
    persistConns_.removeIf(
        [&uid](const WfConnection& connection) { return connection.from == uid || connection.to == uid; });
    index_.reset();
    emit nodeRemoved(uid);
    emit changed();
}

void WfState::addConnection(const WfConnection& connection)
{
    // Appends without any check; canConnect() is where self-wires, unknown ends and duplicates are
    // refused.
    persistConns_.append(connection);
    index_.reset();
    emit connectionsChanged();
    emit changed();
}

bool WfState::hasConnection(const WfConnection& connection) const
{
    return persistConns_.contains(connection);
}

void WfState::removeConnection(const WfConnection& connection)
{
    index_.reset();
    // removeAll reports how many copies went, and the signals fire only when at least one did.
    if (persistConns_.removeAll(connection) > 0) {
        emit connectionsChanged();
        emit changed();
    }
}

void WfState::notifyNodeChanged()
{
    // Only changed() fires: no specific signal can say what was edited in place.
    emit changed();
}

bool WfState::canConnect(const WfConnection& connection) const
{
    // Example: a→a is refused; a→b is refused when b is not in the graph or a→b is already there;
    // b→a is allowed even while a→b exists.
    return connection.from != connection.to && hasNode(connection.from) && hasNode(connection.to) &&
           !hasConnection(connection);
}

void WfState::moveNode(const QString& uid, QPointF position)
{
    // Moving leaves the index alone, because the node object stays the same and only its field
    // changes. An unchanged position returns without signals.
    const NodePtr target = node(uid);
    if (!target || target->position == position)
        return;
    target->position = position;
    emit nodeMoved(uid);
    emit changed();
}

void WfState::setNodeConfig(const QString& uid, const QString& key, const QVariant& value)
{
    const NodePtr target = node(uid);
    if (!target)
        return;
    // insert overwrites an existing key, and the signals fire even when the new value equals the
    // old one.
    target->config.insert(key, value);
    emit nodeConfigChanged(uid);
    emit changed();
}

namespace {

// The nodes a graph let go of, released on a worker: freeing the bytes of twenty 12-megapixel
// results took the UI thread 15 to 40 ms. Whoever else still holds a node keeps it.
void releaseOffThread(QList<WfState::NodePtr> nodes)
{
    // An empty list never reaches the pool.
    if (nodes.isEmpty())
        return;
    // The list is moved into the task, so the UI thread keeps no reference; clear() on the worker
    // drops the references there.
    QThreadPool::globalInstance()->start([nodes = std::move(nodes)]() mutable { nodes.clear(); });
}

} // namespace

void WfState::replaceGraph(QList<NodePtr> nodes, QList<WfConnection> connections, std::optional<QString> id,
                           QString name)
{
    // std::exchange installs the new list and keeps the old one alive in old until after the
    // signals.
    QList<NodePtr> old = std::exchange(persistNodes_, std::move(nodes));
    persistConns_ = std::move(connections);
    currentWorkflowId_ = std::move(id);
    currentWorkflowName_ = std::move(name);
    index_.reset();
    ++epoch_;
    emit graphReplaced();
    emit changed();
    // After the signals: those that listen let go of what they kept of the old nodes first.
    releaseOffThread(std::move(old));
}

void WfState::clearAll()
{
    // The same order as replaceGraph: swap out, reset the index, bump the epoch, signal, and only
    // then release.
    QList<NodePtr> old = std::exchange(persistNodes_, {});
    persistConns_.clear();
    currentWorkflowId_.reset();
    currentWorkflowName_ = defaultWorkflowName();
    index_.reset();
    ++epoch_;
    emit graphReplaced();
    emit changed();
    releaseOffThread(std::move(old));
}

void WfState::endSession()
{
    // The flag is cleared first, so the changed() that clearAll emits already carries the cleared
    // flag.
    hasUnsavedChanges_ = false;
    clearAll();
}

void WfState::setCurrentWorkflow(std::optional<QString> id, QString name)
{
    // Equal id and name return silently; otherwise only changed() fires, with no graphReplaced,
    // since the lists are untouched.
    if (currentWorkflowId_ == id && currentWorkflowName_ == name)
        return;
    currentWorkflowId_ = std::move(id);
    currentWorkflowName_ = std::move(name);
    emit changed();
}

void WfState::setHasUnsavedChanges(bool value)
{
    if (hasUnsavedChanges_ == value)
        return;
    hasUnsavedChanges_ = value;
    emit changed();
}

QList<QList<WfState::NodePtr>> WfState::topoLevels() const
{
    // Linear in nodes and wires: each wire is looked at once from its source, each uid once.
    const std::shared_ptr<const WfGraphIndex> graph = index();
    // Every wire counts toward its target, including a wire from a uid not in the graph, so a node
    // fed by a missing node never reaches zero and ends in the last level.
    QHash<QString, int> inDegree;
    inDegree.reserve(persistNodes_.size());
    for (const NodePtr& node : persistNodes_)
        inDegree.insert(node->uid, 0);
    for (const WfConnection& connection : persistConns_)
        ++inDegree[connection.to];

    QList<QList<NodePtr>> levels;
    QSet<QString> visited;
    visited.reserve(persistNodes_.size());
    QList<NodePtr> current;
    // The first level is every node with no incoming wire, in list order.
    for (const NodePtr& node : persistNodes_) {
        if (inDegree.value(node->uid) == 0)
            current.append(node);
    }

    // Peels the graph level by level. Example: with a→b, a→c and b→c the in-degrees are 0, 1 and
    // 2; a goes first; then b reaches 0 while c drops to 1; then c reaches 0, giving [a], [b],
    // [c].
    while (!current.isEmpty()) {
        for (const NodePtr& node : current)
            visited.insert(node->uid);
        QList<NodePtr> next;
        for (const NodePtr& node : current) {
            for (const QString& to : graph->targetsOf(node->uid)) {
                int& count = inDegree[to];
                --count;
                // A count only falls, so it reaches zero once: each uid joins at most one level.
                if (count != 0 || visited.contains(to))
                    continue;
                // A target uid absent from the graph yields no node and is skipped.
                if (NodePtr target = graph->node(to))
                    next.append(std::move(target));
            }
        }
        levels.append(std::move(current));
        current = std::move(next);
    }

    // Example: with a→b, b→a and c on its own, the first level is [c] and the unvisited a and b
    // form the final level [a, b].
    QList<NodePtr> rest;
    for (const NodePtr& node : persistNodes_) {
        if (!visited.contains(node->uid))
            rest.append(node);
    }
    if (!rest.isEmpty())
        levels.append(std::move(rest));
    return levels;
}

// Unlike clearAll, this emits no signal and frees the old nodes on this thread.
void WfState::resetForTests()
{
    persistNodes_.clear();
    persistConns_.clear();
    index_.reset();
    currentWorkflowId_.reset();
    currentWorkflowName_ = defaultWorkflowName();
    hasUnsavedChanges_ = false;
    ++epoch_;
}

} // namespace velantis

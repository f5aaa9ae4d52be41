#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "core/workflow/wf_connection.h"
#include "core/workflow/wf_graph_index.h"
#include "core/workflow/wf_node.h"

namespace velantis {

// The workflow graph of the process: nodes, connections, and the open saved workflow's id, name and
// unsaved flag. It outlives every workflow screen (and a run the screen started), so a screen only
// views and edits it. UI thread only. Every change emits changed(), also a node edited in place once
// its writer calls notifyNodeChanged(). The unsaved flag moves only when told: the editor sets it after
// its own delay and a save clears it.
class WfState final : public QObject {
    Q_OBJECT

public:
    using NodePtr = std::shared_ptr<WfNode>;

    explicit WfState(QObject* parent = nullptr);

    static WfState& instance();

    // Nodes in the order added or loaded: the drawing order and the order of every scan.
    const QList<NodePtr>& persistNodes() const { return persistNodes_; }
    // Connections in the order made or loaded: upstream lookups visit parents in this order.
    const QList<WfConnection>& persistConns() const { return persistConns_; }
    const std::optional<QString>& currentWorkflowId() const { return currentWorkflowId_; }
    const QString& currentWorkflowName() const { return currentWorkflowName_; }
    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }

    // The first node with that uid, or nullptr.
    NodePtr node(const QString& uid) const;
    // Lookups by uid over the graph as it is now, built on first use after a change and shared until
    // the next: a holder keeps the state it was given.
    std::shared_ptr<const WfGraphIndex> index() const;
    bool hasNode(const QString& uid) const { return node(uid) != nullptr; }

    void addNode(NodePtr node);
    // Removes the node and every connection that names its uid. Holders of its pointer keep a valid node.
    void removeNode(const QString& uid);
    void addConnection(const WfConnection& connection);
    bool hasConnection(const WfConnection& connection) const;
    // Removes every copy of that wire.
    void removeConnection(const WfConnection& connection);
    // Call after writing a node's fields in place.
    void notifyNodeChanged();
    // Whether the wiring may add that wire: both ends are different nodes of the graph and the wire
    // is not there yet. The reverse wire and cycles are allowed.
    bool canConnect(const WfConnection& connection) const;
    // Moves a node of the graph (nodeMoved); an unknown uid changes nothing.
    void moveNode(const QString& uid, QPointF position);
    // Writes one setting of a node of the graph (nodeConfigChanged); an unknown uid changes nothing.
    void setNodeConfig(const QString& uid, const QString& key, const QVariant& value);

    // Opening a saved workflow: both lists, the id and the name at once.
    void replaceGraph(QList<NodePtr> nodes, QList<WfConnection> connections, std::optional<QString> id,
                      QString name);
    // Empties both lists, forgets the saved workflow and goes back to the default name; the unsaved
    // flag is left to the editor.
    void clearAll();
    // The signed-in user changed: the graph is theirs no longer. As clearAll(), and the unsaved flag
    // goes too.
    void endSession();
    // Counts the times both lists were replaced or emptied at once, so that work begun on one graph
    // (an open, a save) can tell that the graph is another by the time it ends.
    quint64 epoch() const { return epoch_; }
    void setCurrentWorkflow(std::optional<QString> id, QString name);
    void setHasUnsavedChanges(bool value);

    // The graph split into non-empty levels for a run: a node outside the last level comes right after
    // the last level holding one of its parents; the nodes on or below a cycle, or below a wire from a
    // missing node, form one last level in list order. Reads the graph as it is now and changes nothing.
    QList<QList<NodePtr>> topoLevels() const;

    static QString defaultWorkflowName();

    // Back to the state of process start, for tests of the shared instance.
    void resetForTests();

signals:
    // Any change; the signals below say what it was, so that a view can redraw only that.
    void changed();
    void nodeAdded(const QString& uid);
    void nodeRemoved(const QString& uid);
    void nodeMoved(const QString& uid);
    void nodeConfigChanged(const QString& uid);
    void connectionsChanged();
    // Both lists replaced or emptied at once.
    void graphReplaced();

private:
    QList<NodePtr> persistNodes_;
    QList<WfConnection> persistConns_;
    std::optional<QString> currentWorkflowId_;
    QString currentWorkflowName_;
    bool hasUnsavedChanges_ = false;
    quint64 epoch_ = 0;
    mutable std::shared_ptr<const WfGraphIndex> index_;
};

} // namespace velantis

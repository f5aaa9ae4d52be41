#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "core/workflow/wf_connection.h"
#include "core/workflow/wf_node.h"

namespace velantis {

// Lookups by uid over one state of the workflow graph, built in one pass over its node and connection
// lists: the first node of each uid, the wires leaving a uid and the parents wired into it, both in
// connection order. It holds the state it was built from and never follows a later change; WfState
// hands out a fresh one after each. Immutable, so any number of readers may share it.
class WfGraphIndex final {
public:
    using NodePtr = std::shared_ptr<WfNode>;

    WfGraphIndex(const QList<NodePtr>& nodes, const QList<WfConnection>& connections);

    // The first node of the list with that uid, or nullptr.
    NodePtr node(const QString& uid) const { return firstByUid_.value(uid); }
    // The target uid of each wire leaving `uid`, one per wire (a duplicate wire twice), whether or not
    // it names a node.
    const QList<QString>& targetsOf(const QString& uid) const;
    // The node each wire into `uid` comes from, one per wire; a wire from a uid that names no node is
    // passed over.
    const QList<NodePtr>& parentsOf(const QString& uid) const;

private:
    QHash<QString, NodePtr> firstByUid_;
    QHash<QString, QList<QString>> targetsBySource_;
    QHash<QString, QList<NodePtr>> parentsByTarget_;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_step_charge.h"

namespace velantis {

class WfRunEngine;
class WfServices;
class WfState;

// Does the work of one node of the graph for a run: checks the balance against the node type's price
// and, for a paid node, that the account is not locked; gathers its inputs upstream, calls the one
// service operation the type stands for, stores the result in the node (also when no screen shows it),
// starts the gallery or video-library save without waiting for it, keeping its outcome in the node
// (WfNode::librarySave), then charges the run's owner once; a charge that could not be confirmed is
// told to the engine it is installed into. A node removed from the graph while it ran is treated as
// one on it: its result is stored in it and saved to its library before the charge; only the node is
// gone.
//
// executeNode fails with WfExecutionError for the failures it words itself and passes the services'
// errors on unchanged; a failed node keeps what it held and is never charged. A paid node starts no
// work for a locked account, and stores nothing for an account locked during the work or once the
// run's owner is no longer signed in. A library only ever gets bytes of its kind. The graph, the
// services and this object must outlive every node it runs; it keeps nothing between nodes but the
// last video id it gave out. A step whose run was stopped before its work began starts no work and is
// charged nothing. A charge for a step of a stopped run (its graph changed, or its user left and
// came back) or of a node removed while it ran, taken or not confirmed, is told by
// stoppedStepCharged() once its library save has ended, and by nothing else: the engine it is
// installed into keeps it for that account, since nothing on the canvas shows it. UI thread only.
class WfNodeExecutor final : public QObject {
    Q_OBJECT
public:
    using NodePtr = std::shared_ptr<WfNode>;

    WfNodeExecutor(WfState& graph, WfServices& services);

    // `ownerUid` is the user the run belongs to: the one charged.
    QCoro::Task<void> executeNode(NodePtr node, QString ownerUid);

    // The bytes of the first parent, in connection order, that holds any.
    std::optional<QByteArray> getUpstreamImage(const WfNode& node) const;
    // The nearest node of that type upstream, depth first in connection order; a cycle ends the search.
    NodePtr getUpstreamByType(const WfNode& node, const QString& typeId) const;

    // Makes this the engine's executor, running each node for the run's owner, hands it the charges of
    // stopped steps, and keeps it told who is signed in.
    void install(WfRunEngine& engine);

signals:
    // A step of a stopped run, or one whose node was removed while it ran, was charged to the run's
    // owner (charge.uid), or its charge could not be confirmed.
    void stoppedStepCharged(const velantis::WfStepCharge& charge);

private:
    struct Outcome;
    struct Keeping;
    struct References;

    QCoro::Task<Outcome> work(NodePtr node);
    QCoro::Task<Outcome> tryon(NodePtr node);
    QCoro::Task<Outcome> genImage(NodePtr node);
    QCoro::Task<Outcome> genVideo(NodePtr node);
    QCoro::Task<Outcome> multiAngle(NodePtr node);
    // Stores the result in the node (on the canvas or not) and starts its library save.
    Keeping store(const NodePtr& node, const Outcome& outcome);

    QList<NodePtr> parents(const WfNode& node) const;
    NodePtr firstOf(const WfNode& node, const QString& first, const QString& second) const;
    QByteArray upstreamImageOrFail(const WfNode& node) const;
    // The preset the node picks by its index key, clamped into the table.
    QVariantMap preset(const WfNode& node) const;
    QByteArray presetImage(const WfNode& presetNode);
    void collectImages(const NodePtr& parent, References& found, QSet<QString> lookedThrough);
    // "wf_" or "wf_out_" and the epoch milliseconds, later than any id given before.
    QString nextVideoId(const QString& prefix);

    WfState& graph_;
    WfServices& services_;
    // The one installed into: told of unconfirmed charges, asked whose run a charged step was of.
    QPointer<WfRunEngine> engine_;
    QMetaObject::Connection followsSignIn_;
    qint64 lastVideoMs_ = 0;
};

} // namespace velantis

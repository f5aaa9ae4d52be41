#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/workflow/wf_node.h"

namespace velantis {

class TransportException;

// Runs the process-wide workflow graph level by level, the nodes of a level side by side in batches
// of at most ten, each with one retry. It owns the running flag, the status line and the progress, so
// no screen can start a second run while one runs. Node flags are written in place and announced by
// nodeFlagsChanged() with the node's uid, so that a view redraws that node alone; the flow animation and
// the result dialog are requested by signals.
//
// A run covers only what is on the canvas: a node removed before its turn is skipped, and one removed
// while it runs ends on its own but is not retried (its executor drops the result). When the graph is
// emptied or replaced (cleared, another workflow opened) the run stops as an abort with
// graphChangedText().
//
// A run belongs to the user signed in when it starts (runOwner()). When setSignedInUser() names anyone
// else during the run, it stops as an abort: nothing new starts and no failed node is retried; the
// nodes in flight end on their own. A change of user also ends the signed-in user's graph
// (WfState::endSession). The shared instance runs nodes through WfNodeExecutor with the program's
// services and follows the sign-in state by itself. UI thread only.
class WfRunEngine final : public QObject {
    Q_OBJECT

public:
    using NodePtr = std::shared_ptr<WfNode>;
    // Completes when the node is finished and its result stored; throws otherwise.
    using Executor = std::function<QCoro::Task<void>(NodePtr)>;

    static constexpr int batchSize = 10;

    explicit WfRunEngine(QObject* parent = nullptr);

    static WfRunEngine& instance();

    void setExecutor(Executor executor);

    // Who is signed in now ("" for nobody). Another user than the one before, or nobody, stops the run
    // and empties the process-wide graph.
    void setSignedInUser(const QString& uid);
    // The user the current or last run belongs to.
    const QString& runOwner() const { return runOwner_; }
    // The status of a run stopped because its user signed out or another signed in.
    static QString ownerLeftText();
    // The status of a run stopped because the graph was emptied or replaced.
    static QString graphChangedText();

    bool isRunning() const { return running_; }
    const QString& statusText() const { return statusText_; }
    double progress() const { return progress_; }

    // A node of the current run was charged without confirmation (ChargeOutcome::NotConfirmed): once
    // the run ends, its status is notConfirmedText() instead of its usual last words.
    void chargeNotConfirmed();

    // Node failures never reach the caller. Does nothing while a run is going, when the graph is empty
    // or when no executor is installed.
    QCoro::Task<void> runWorkflow(bool skipDone, std::optional<QString> startFromUid = std::nullopt);

    // The status wording of a service error's printed text, for a failure that tells no kind. Digits
    // inside an address (a port, a path) are never read as a status.
    static QString friendlyError(const QString& printed);
    // The same for a failure that tells its kind: the kind and the HTTP status decide, never the
    // digits of its message; a kind the wording has no text for shows the message.
    static QString friendlyError(const TransportException& error);
    // What the status shows for a failure: execution's own message unchanged, anything else friendly.
    static QString failureText(const std::exception_ptr& error);

    void resetForTests();

signals:
    void runningChanged(bool running);
    void statusTextChanged(const QString& text);
    void progressChanged(double progress);
    // The run flags of the node with that uid changed; an empty uid: those of several nodes at once.
    void nodeFlagsChanged(const QString& uid);
    void flowAnimationStarted();
    void flowAnimationStopped();
    void resultDialogRequested(std::shared_ptr<velantis::WfNode> node);

private:
    struct Run;

    QCoro::Task<void> runNode(std::shared_ptr<Run> run, NodePtr node);
    void setRunning(bool running);
    void setStatus(const Run& run, const QString& text);
    void setProgress(double progress);
    // Stops the current run from outside: nothing new starts and no retry is made.
    void stopRun(const QString& why);
    void graphReplaced();

    Executor executor_;
    QString signedInUser_;
    QString runOwner_;
    std::shared_ptr<Run> currentRun_;
    bool running_ = false;
    QString statusText_;
    double progress_ = 0.0;
    // Tells a run whether a newer one has started since, so its late status writes stay away.
    quint64 generation_ = 0;
};

} // namespace velantis

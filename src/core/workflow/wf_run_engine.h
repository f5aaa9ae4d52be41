#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/workflow/wf_node.h"

namespace velantis {

class TransportException;
class WfNodeExecutor;

// Runs the process-wide workflow graph level by level, the nodes of a level side by side in batches
// of at most ten, each with one retry. It owns the running flag, the status line and the progress, so
// no screen can start a second run while one runs. Node flags are written in place and announced by
// nodeFlagsChanged() with the node's uid, so that a view redraws that node alone; the flow animation and
// the result dialog are requested by signals.
//
// A run covers only what is on the canvas: a node removed before its turn is skipped, and one removed
// while it runs ends on its own but is not retried (its executor drops the result). When the graph is
// emptied or replaced (cleared, another workflow opened) the run stops as an abort with
// graphChangedText(), or with stoppedWithPaidStepsText() when paid steps are in flight: their work may
// still be charged when it comes back.
//
// A run belongs to the user signed in when it starts (runOwner()). When setSignedInUser() names anyone
// else during the run, it stops as an abort: nothing new starts and no failed node is retried. A change
// of user also ends the signed-in user's graph (WfState::endSession), and a new sign-in starts with an
// empty status. A stopped run is over for the screen at once (isRunning() false, the flow animation
// stopped) while the steps in flight end on their own; until they have, isWindingDown() holds and no
// new run starts. The shared instance runs nodes through WfNodeExecutor with the program's services
// and follows the sign-in state by itself. UI thread only.
class WfRunEngine final : public QObject {
    Q_OBJECT

public:
    using NodePtr = std::shared_ptr<WfNode>;
    // Completes when the node is finished and its result stored; throws otherwise.
    using Executor = std::function<QCoro::Task<void>(NodePtr)>;
    // Whether running the node may be charged.
    using PaidCheck = std::function<bool(const WfNode&)>;

    static constexpr int batchSize = 10;

    explicit WfRunEngine(QObject* parent = nullptr);

    static WfRunEngine& instance();

    // `source` is the node executor behind `executor`, whose notices a screen follows; none for another.
    void setExecutor(Executor executor, PaidCheck isPaid = {}, WfNodeExecutor* source = nullptr);
    WfNodeExecutor* nodeExecutor() const;

    // Who is signed in now ("" for nobody). Another user than the one before, or nobody, stops the run
    // and empties the process-wide graph.
    void setSignedInUser(const QString& uid);
    // The user the current or last run belongs to.
    const QString& runOwner() const { return runOwner_; }
    // The status of a run stopped because its user signed out or another signed in.
    static QString ownerLeftText();
    // The status of a run stopped because the graph was emptied or replaced.
    static QString graphChangedText();
    // The same while paid steps of it are in flight, named in the order they started.
    static QString stoppedWithPaidStepsText(const QStringList& names);
    // The status of a start refused while steps of a stopped run are in flight.
    static QString waitForStepsText();

    bool isRunning() const { return running_; }
    // A stopped run whose steps in flight have not all ended yet.
    bool isWindingDown() const;
    // Whether the node is a step in flight of a run stopped by a change of the graph.
    bool isStepOfRunStoppedByGraphChange(const NodePtr& node) const;
    // While the graph has nodes and a stopped run winds down, nothing may start yet.
    bool refusesNewRun() const;
    // Puts waitForStepsText() in the status, for a start refusesNewRun() turned away.
    void sayNewRunRefused();
    const QString& statusText() const { return statusText_; }
    double progress() const { return progress_; }

    // A node of the current run was charged without confirmation (ChargeOutcome::NotConfirmed): once
    // the run ends, its status is notConfirmedText() instead of "Workflow hoàn tất!", or, for an
    // aborted run, its error or stop followed by notConfirmedText() on a line of its own.
    void chargeNotConfirmed();

    // Node failures never reach the caller. Does nothing while a run is going, when the graph is empty
    // or when no executor is installed, and only says why (sayNewRunRefused()) while refusesNewRun().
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
    struct Attempt {
        std::exception_ptr failure;
    };
    // One execution of the node, kept among the run's steps in flight while it lasts.
    QCoro::Task<Attempt> attempt(std::shared_ptr<Run> run, NodePtr node);
    void setRunning(bool running);
    void setStatus(const Run& run, const QString& text);
    // Writes the status whatever a run has said before.
    void writeStatus(const QString& text);
    void setProgress(double progress);
    // Stops the current run from outside: nothing new starts and no retry is made.
    void stopRun(const QString& why, bool graphChanged);
    void graphReplaced();

    Executor executor_;
    PaidCheck isPaid_;
    QPointer<WfNodeExecutor> source_;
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

#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/workflow/wf_node.h"
#include "core/workflow/wf_step_charge.h"

namespace velantis {

class TransportException;

// Runs the process-wide workflow graph level by level, the nodes of a level side by side in batches
// of at most ten, each with one retry. It owns the running flag, the status line and the progress, so
// no screen can start a second run while one runs. Node flags are written in place and announced by
// nodeFlagsChanged() with the node's uid, so that a view redraws that node alone; the flow animation and
// the result dialog are requested by signals.
//
// A run covers only what is on the canvas: a node removed before its turn is skipped, and one removed
// while it runs ends on its own but is not retried (its executor still keeps its result in its library
// and tells its charge apart). When the graph is emptied or replaced (cleared, another workflow opened)
// the run stops as an abort with graphChangedText(), or with stoppedWithPaidStepsText() when paid steps
// are at work: their work may still be charged when it comes back. A step asks beginWork() right before
// its remote work, so that a step of a stopped run starts none and a stop names only the steps whose
// work began.
//
// A run belongs to the user signed in when it starts (runOwner()). When setSignedInUser() names anyone
// else during the run, it stops as an abort: nothing new starts and no failed node is retried. A change
// of user also ends the signed-in user's graph (WfState::endSession), and a new sign-in starts with an
// empty status. A stopped run is over for the screen at once (isRunning() false, the flow animation
// stopped) while the steps in flight end on their own; until they have, isWindingDown() holds and no
// new run of the same session starts. A run of an ended session holds back none: the next user's first
// run starts at once, and the old one's end touches only itself. A charge of a step of a stopped run, or
// of a node removed while it ran, is kept for the account it charged (keepStepCharge()) until a screen
// of that account takes it; the run's status does not tell it again. The shared instance runs nodes
// through WfNodeExecutor with the program's services and follows the sign-in state by itself. UI
// thread only.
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

    void setExecutor(Executor executor, PaidCheck isPaid = {});
    // Puts back the program's own node execution, the one instance() installs.
    void installDefaultExecutor();

    // Who is signed in now ("" for nobody). Another user than the one before, or nobody, stops the run,
    // ends the session and empties the process-wide graph.
    void setSignedInUser(const QString& uid);
    const QString& signedInUser() const { return signedInUser_; }
    // The user the current or last run belongs to.
    const QString& runOwner() const { return runOwner_; }
    // The status of a run stopped because its user signed out or another signed in.
    static QString ownerLeftText();
    // The status of a run stopped because the graph was emptied or replaced.
    static QString graphChangedText();
    // The same while paid steps of it are at work, named in the order their work began.
    static QString stoppedWithPaidStepsText(const QStringList& names);
    // The status of a start refused while steps of a stopped run are in flight.
    static QString waitForStepsText();
    // The status of a start with no executor installed.
    static QString noExecutorText();

    bool isRunning() const { return running_; }
    // A stopped run of this session whose steps in flight have not all ended yet.
    bool isWindingDown() const;
    // Whether the node is a step in flight of a stopped run, stopped by a change of the graph or by its
    // user leaving.
    bool isStepOfStoppedRun(const NodePtr& node) const;
    // Asked by a step of a run right before its remote work begins: false when its run has been
    // stopped, and the step must start nothing (nor be charged). Otherwise the step is at work until
    // its attempt ends, and a stop names it among the steps that may still be charged. False for a
    // node that is no step in flight of any run: a stale step (after a reset, say) starts nothing.
    bool beginWork(const NodePtr& node);
    // While the graph has nodes and a stopped run winds down, nothing may start yet.
    bool refusesNewRun() const;
    // Puts waitForStepsText() in the status, for a start refusesNewRun() turned away.
    void sayNewRunRefused();
    const QString& statusText() const { return statusText_; }
    double progress() const { return progress_; }

    // A step in flight was charged without confirmation (ChargeOutcome::NotConfirmed): once its run
    // ends, its status is notConfirmedText() instead of "Workflow hoàn tất!", or, for an aborted run,
    // its error or stop followed by notConfirmedText() on a line of its own. Not for a charge told
    // apart (keepStepCharge()), which would tell it twice.
    void chargeNotConfirmed(const NodePtr& node);

    // Keeps the charge of a step of a stopped run, or of a node removed while it ran, for its account
    // and tells stoppedStepCharged().
    void keepStepCharge(const velantis::WfStepCharge& charge);
    // The kept charges of that account, in the order they were taken; each is handed out once.
    QList<WfStepCharge> takeStepCharges(const QString& uid);

    // Node failures never reach the caller. Does nothing while a run is going or when the graph is
    // empty, and only says why (sayNewRunRefused()) while refusesNewRun(). With no executor installed
    // nothing runs: the status says noExecutorText() and the log warns.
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
    // A charge was kept (keepStepCharge()).
    void stoppedStepCharged(const velantis::WfStepCharge& charge);

private:
    struct Run;

    // The steps of runWorkflow().
    QCoro::Task<void> sayNoExecutor();
    // A new run of the current user, its flags reset and the flow animation started.
    std::shared_ptr<Run> startRun(bool skipDone);
    // The level holding the node named, or the first.
    static qsizetype startLevelOf(const QList<QList<NodePtr>>& levels,
                                  const std::optional<QString>& startFromUid);
    // The levels before the start are done without running.
    void passLevelsBefore(Run& run, const QList<QList<NodePtr>>& levels, qsizetype startLevel);
    // The nodes of the level to run; with skipDone, those holding bytes are done without running.
    QList<NodePtr> nodesToRun(Run& run, const QList<NodePtr>& level, bool skipDone);
    QCoro::Task<void> runLevel(std::shared_ptr<Run> run, QList<NodePtr> toRun);
    // Runs side by side the nodes of `nodes` still on the canvas, `first` being the position of the
    // first of them among the level's levelSize nodes to run.
    QCoro::Task<void> runBatch(std::shared_ptr<Run> run, QList<NodePtr> nodes, qsizetype first,
                               qsizetype levelSize);
    // The run's end as the screen shows it: finished, or aborted with abortedLevel cut short.
    void endRun(const std::shared_ptr<Run>& run, const QList<NodePtr>& abortedLevel);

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
    // The run not yet ended that the node is a step in flight of, the newest first.
    Run* runOf(const NodePtr& node) const;

    Executor executor_;
    PaidCheck isPaid_;
    QString signedInUser_;
    // Counts sign-in sessions: each change of the signed-in user starts another.
    quint64 session_ = 0;
    QString runOwner_;
    // The newest run, until it ends.
    std::shared_ptr<Run> currentRun_;
    // Every run not yet ended: the current one and stopped ones winding down.
    QList<std::shared_ptr<Run>> runs_;
    QList<WfStepCharge> keptCharges_;
    bool running_ = false;
    QString statusText_;
    double progress_ = 0.0;
    // Tells a run whether a newer one has started since, so its late status writes stay away.
    quint64 generation_ = 0;
};

} // namespace velantis

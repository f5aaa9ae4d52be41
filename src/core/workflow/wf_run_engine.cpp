#include "core/workflow/wf_run_engine.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "core/account/charge_outcome.h"
#include "core/generation/generation_support.h"
#include "core/workflow/wf_cat.h"
#include "core/workflow/wf_execution_error.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_product_services.h"
#include "core/workflow/wf_state.h"
#include "platform/clock.h"
#include "platform/transport_exception.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(lcWorkflow, "velantis.workflow")

constexpr auto retryDelay = 3s;
constexpr auto statusClearDelay = 4s;
constexpr qsizetype friendlyCut = 100;

const QString kBusyText = QStringLiteral("Máy chủ AI đang bận - vui lòng thử lại sau");
const QString kInvalidText = QStringLiteral("Dữ liệu gửi lên không hợp lệ - kiểm tra đầu vào");
const QString kNoAccessText = QStringLiteral("Không có quyền truy cập - liên hệ hỗ trợ");

// A text for the status line: at most friendlyCut characters, longer ones cut with "...".
QString cut(const QString& text)
{
    if (text.size() <= friendlyCut)
        return text;
    return text.left(friendlyCut) + QStringLiteral("...");
}

bool hasBytes(const WfNode& node)
{
    return node.outputBytes.has_value();
}

QString joinedNames(const QList<WfRunEngine::NodePtr>& nodes)
{
    QStringList names;
    for (const auto& node : nodes)
        names.append(node->blueprint.name);
    return names.join(QStringLiteral(", "));
}

// Whether the node is still on the canvas: a removed node is no longer in the graph, and a replaced
// graph may hold another node under the same uid.
bool onCanvas(const WfState& graph, const WfRunEngine::NodePtr& node)
{
    return graph.node(node->uid) == node;
}

} // namespace

struct WfRunEngine::Run {
    quint64 generation = 0;
    // The sign-in session it started in.
    quint64 session = 0;
    bool aborted = false;
    // Stopped from outside (its user left, its graph was replaced): unlike a failed node's abort, this
    // one also cancels the pending retries and is over for the screen at once.
    bool stopped = false;
    bool graphChanged = false;
    // The nodes whose execution is under way, in the order they started.
    QList<NodePtr> inFlight;
    // Those of them whose remote work has begun (beginWork()), in that order.
    QList<NodePtr> atWork;
    // A node's charge could not be confirmed: the run's last status says so.
    bool chargeUnconfirmed = false;
    // What an aborted run's status ends on: its first error, or the words of its stop.
    QString abortWords;
    // The nodes of all its levels, and how many of them are finished (run, skipped or passed over).
    qsizetype total = 0;
    qsizetype finished = 0;
};

void WfRunEngine::chargeNotConfirmed(const NodePtr& node)
{
    if (Run* run = runOf(node))
        run->chargeUnconfirmed = true;
}

WfRunEngine::Run* WfRunEngine::runOf(const NodePtr& node) const
{
    for (auto it = runs_.crbegin(); it != runs_.crend(); ++it) {
        if ((*it)->inFlight.contains(node))
            return it->get();
    }
    return nullptr;
}

bool WfRunEngine::beginWork(const NodePtr& node)
{
    Run* run = runOf(node);
    if (!run || run->stopped)
        return false;
    run->atWork.append(node);
    return true;
}

void WfRunEngine::keepStepCharge(const WfStepCharge& charge)
{
    keptCharges_.append(charge);
    emit stoppedStepCharged(charge);
}

QList<WfStepCharge> WfRunEngine::takeStepCharges(const QString& uid)
{
    QList<WfStepCharge> taken;
    for (auto it = keptCharges_.begin(); it != keptCharges_.end();) {
        if (it->uid == uid) {
            taken.append(*it);
            it = keptCharges_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

WfRunEngine::WfRunEngine(QObject* parent) : QObject(parent)
{
    connect(&WfState::instance(), &WfState::graphReplaced, this, &WfRunEngine::graphReplaced);
}

WfRunEngine& WfRunEngine::instance()
{
    static WfRunEngine engine;
    static const bool installed = (engine.installDefaultExecutor(), true);
    Q_UNUSED(installed)
    return engine;
}

void WfRunEngine::installDefaultExecutor()
{
    // The product's node execution, living as long as the engine's use of it.
    static WfProductServices services;
    static WfNodeExecutor executor(WfState::instance(), services);
    executor.install(*this);
}

void WfRunEngine::setExecutor(Executor executor, PaidCheck isPaid)
{
    executor_ = std::move(executor);
    isPaid_ = std::move(isPaid);
}

void WfRunEngine::setSignedInUser(const QString& uid)
{
    const QString before = std::exchange(signedInUser_, uid);
    if (uid != runOwner_)
        stopRun(ownerLeftText(), false);
    if (uid != before)
        ++session_;
    // The first sign-in of the process finds nobody's graph; any later change ends the one there.
    if (!before.isEmpty() && uid != before)
        WfState::instance().endSession();
    // A new session shows nothing of an earlier one's run; a run still winding down writes no more.
    if (!uid.isEmpty() && uid != before && !running_) {
        ++generation_;
        writeStatus(QString());
    }
}

void WfRunEngine::stopRun(const QString& why, bool graphChanged)
{
    if (!currentRun_ || currentRun_->stopped)
        return;
    Run& run = *currentRun_;
    run.stopped = true;
    run.graphChanged = graphChanged;
    QStringList paid;
    for (const auto& node : run.atWork) {
        if (isPaid_ && isPaid_(*node))
            paid.append(node->blueprint.name);
    }
    // A failed node's text stays when it came first, unless a charge may still follow.
    if (graphChanged && !paid.isEmpty()) {
        run.abortWords = stoppedWithPaidStepsText(paid);
        writeStatus(run.abortWords);
    } else if (!run.aborted) {
        run.abortWords = why;
        setStatus(run, why);
    }
    run.aborted = true;
    emit flowAnimationStopped();
    setRunning(false);
}

void WfRunEngine::graphReplaced()
{
    stopRun(graphChangedText(), true);
}

bool WfRunEngine::isWindingDown() const
{
    return std::any_of(runs_.cbegin(), runs_.cend(), [this](const std::shared_ptr<Run>& run) {
        return run->stopped && run->session == session_;
    });
}

bool WfRunEngine::isStepOfStoppedRun(const NodePtr& node) const
{
    const Run* run = runOf(node);
    return run && run->stopped;
}

bool WfRunEngine::refusesNewRun() const
{
    return isWindingDown() && !WfState::instance().persistNodes().isEmpty();
}

void WfRunEngine::sayNewRunRefused()
{
    writeStatus(waitForStepsText());
}

QString WfRunEngine::ownerLeftText()
{
    return QStringLiteral("Workflow đã dừng: tài khoản đã đăng xuất");
}

QString WfRunEngine::graphChangedText()
{
    return QStringLiteral("Đã dừng: workflow đã thay đổi");
}

QString WfRunEngine::stoppedWithPaidStepsText(const QStringList& names)
{
    return graphChangedText() + QStringLiteral(". Bước đang chạy (") + names.join(QStringLiteral(", ")) +
           QStringLiteral(") nếu hoàn tất sẽ được tính xu.");
}

QString WfRunEngine::waitForStepsText()
{
    return QStringLiteral("Đang chờ bước trước kết thúc, vui lòng thử lại sau giây lát.");
}

QString WfRunEngine::noExecutorText()
{
    return QStringLiteral("Không chạy được workflow. Vui lòng khởi động lại ứng dụng.");
}

QCoro::Task<void> WfRunEngine::runWorkflow(bool skipDone, std::optional<QString> startFromUid)
{
    if (!executor_) {
        co_await sayNoExecutor();
        co_return;
    }
    WfState& graph = WfState::instance();
    if (running_ || graph.persistNodes().isEmpty())
        co_return;
    if (refusesNewRun()) {
        sayNewRunRefused();
        co_return;
    }

    const std::shared_ptr<Run> run = startRun(skipDone);
    // Fixed now: nodes added later are not run; a node removed meanwhile is skipped when its turn comes.
    const QList<QList<NodePtr>> levels = graph.topoLevels();
    for (const auto& level : levels)
        run->total += level.size();
    const qsizetype startLevel = startLevelOf(levels, startFromUid);
    passLevelsBefore(*run, levels, startLevel);

    QList<NodePtr> abortedLevel;
    for (qsizetype levelIndex = startLevel; levelIndex < levels.size() && !run->aborted; ++levelIndex) {
        const QList<NodePtr> toRun = nodesToRun(*run, levels[levelIndex], skipDone);
        if (toRun.isEmpty())
            continue;
        co_await runLevel(run, toRun);
        if (run->aborted)
            abortedLevel = toRun;
    }
    endRun(run, abortedLevel);

    co_await Clock::instance().delay(statusClearDelay);
    setStatus(*run, QString());
}

QCoro::Task<void> WfRunEngine::sayNoExecutor()
{
    // Nothing can run: said, not swallowed.
    qCWarning(lcWorkflow) << "A workflow run was started with no node executor installed";
    const quint64 generation = ++generation_;
    writeStatus(noExecutorText());
    co_await Clock::instance().delay(statusClearDelay);
    if (generation == generation_)
        writeStatus(QString());
}

std::shared_ptr<WfRunEngine::Run> WfRunEngine::startRun(bool skipDone)
{
    auto run = std::make_shared<Run>();
    run->generation = ++generation_;
    run->session = session_;
    currentRun_ = run;
    runs_.append(run);
    runOwner_ = signedInUser_;

    setRunning(true);
    setProgress(0.0);
    setStatus(*run, QStringLiteral("Đang khởi động workflow..."));
    for (const auto& node : WfState::instance().persistNodes()) {
        node->running = false;
        node->error = false;
        node->done = skipDone && hasBytes(*node);
    }
    emit nodeFlagsChanged(QString());
    emit flowAnimationStarted();
    return run;
}

qsizetype WfRunEngine::startLevelOf(const QList<QList<NodePtr>>& levels,
                                    const std::optional<QString>& startFromUid)
{
    if (!startFromUid)
        return 0;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (std::any_of(levels[i].begin(), levels[i].end(),
                        [&](const NodePtr& node) { return node->uid == *startFromUid; }))
            return i;
    }
    return 0;
}

void WfRunEngine::passLevelsBefore(Run& run, const QList<QList<NodePtr>>& levels, qsizetype startLevel)
{
    for (qsizetype i = 0; i < startLevel; ++i) {
        for (const auto& node : levels[i]) {
            node->done = true;
            ++run.finished;
        }
    }
    if (startLevel > 0)
        emit nodeFlagsChanged(QString());
}

QList<WfRunEngine::NodePtr> WfRunEngine::nodesToRun(Run& run, const QList<NodePtr>& level, bool skipDone)
{
    QList<NodePtr> toRun;
    for (const auto& node : level) {
        if (skipDone && hasBytes(*node)) {
            node->done = true;
            emit nodeFlagsChanged(node->uid);
            setStatus(run,
                      QStringLiteral("Bỏ qua: ") + node->blueprint.name + QStringLiteral(" (đã có kết quả)"));
            ++run.finished;
        } else {
            toRun.append(node);
        }
    }
    return toRun;
}

QCoro::Task<void> WfRunEngine::runLevel(std::shared_ptr<Run> run, QList<NodePtr> toRun)
{
    for (const auto& node : toRun) {
        node->running = true;
        emit nodeFlagsChanged(node->uid);
    }
    setStatus(*run, QStringLiteral("Đang xử lý (%1 node): ").arg(toRun.size()) + joinedNames(toRun));
    setProgress(run->total > 0 ? static_cast<double>(run->finished) / static_cast<double>(run->total) : 0.0);

    for (qsizetype first = 0; first < toRun.size() && !run->aborted; first += batchSize)
        co_await runBatch(run, toRun.mid(first, batchSize), first, toRun.size());
    // Also when the level was cut short by an abort.
    run->finished += toRun.size();
}

QCoro::Task<void> WfRunEngine::runBatch(std::shared_ptr<Run> run, QList<NodePtr> nodes, qsizetype first,
                                        qsizetype levelSize)
{
    QList<NodePtr> batch;
    for (const auto& node : nodes) {
        if (onCanvas(WfState::instance(), node)) {
            batch.append(node);
        } else {
            // Removed before its turn: never started, so never charged.
            node->running = false;
            emit nodeFlagsChanged(node->uid);
        }
    }
    if (batch.isEmpty())
        co_return;
    setStatus(*run,
              QStringLiteral("Song song %1-%2/%3: ").arg(first + 1).arg(first + batch.size()).arg(levelSize) +
                  joinedNames(batch));
    // Tasks start at once, so the whole batch is in flight before the first await below.
    std::vector<QCoro::Task<void>> runners;
    runners.reserve(static_cast<std::size_t>(batch.size()));
    for (const auto& node : batch)
        runners.push_back(runNode(run, node));
    for (auto& runner : runners)
        co_await std::move(runner);
}

void WfRunEngine::endRun(const std::shared_ptr<Run>& run, const QList<NodePtr>& abortedLevel)
{
    // A stopped run has already stopped the animation and cleared the running flag; a newer run may
    // be going since.
    if (!run->stopped)
        emit flowAnimationStopped();
    if (currentRun_ == run)
        currentRun_.reset();
    runs_.removeOne(run);

    if (!run->aborted) {
        setRunning(false);
        setProgress(1.0);
        setStatus(*run, run->chargeUnconfirmed ? notConfirmedText() : QStringLiteral("Workflow hoàn tất!"));
        for (const auto& node : WfState::instance().persistNodes()) {
            if (node->blueprint.category == WfCat::output && hasBytes(*node)) {
                emit resultDialogRequested(node);
                break;
            }
        }
        return;
    }
    // Only the nodes of later batches still carry the flag: every started runner cleared its own.
    for (const auto& node : abortedLevel) {
        if (node->running) {
            node->running = false;
            emit nodeFlagsChanged(node->uid);
        }
    }
    if (!run->stopped)
        setRunning(false);
    // The error or the stop stays, and an unconfirmed charge is told beneath it.
    if (run->chargeUnconfirmed && run->generation == generation_)
        writeStatus(run->abortWords + QLatin1Char('\n') + notConfirmedText());
}

QCoro::Task<WfRunEngine::Attempt> WfRunEngine::attempt(std::shared_ptr<Run> run, NodePtr node)
{
    run->inFlight.append(node);
    Attempt ended;
    try {
        co_await executor_(node);
    } catch (...) {
        ended.failure = std::current_exception();
    }
    run->inFlight.removeOne(node);
    run->atWork.removeOne(node);
    co_return ended;
}

QCoro::Task<void> WfRunEngine::runNode(std::shared_ptr<Run> run, NodePtr node)
{
    // A sibling started just before may have stopped the run or changed the graph.
    if (run->stopped || !onCanvas(WfState::instance(), node)) {
        node->running = false;
        emit nodeFlagsChanged(node->uid);
        co_return;
    }
    std::exception_ptr failure = (co_await attempt(run, node)).failure;
    bool retried = false;
    // A node removed while it ran is not tried again: it is no longer on the canvas.
    if (failure && !run->stopped && onCanvas(WfState::instance(), node)) {
        qDebug().noquote() << QStringLiteral("Workflow node ") + node->blueprint.id +
                                  QStringLiteral(" error, retrying: ") + describeFailure(failure);
        setStatus(*run, QStringLiteral("Đang thử lại: ") + node->blueprint.name + QStringLiteral("..."));
        co_await Clock::instance().delay(retryDelay);
        if (!run->stopped && onCanvas(WfState::instance(), node)) {
            retried = true;
            failure = (co_await attempt(run, node)).failure;
        }
    }
    node->running = false;
    if (failure && !retried) {
        // Stopped, or removed from the canvas, before the retry.
        qDebug().noquote() << QStringLiteral("Workflow node ") + node->blueprint.id +
                                  QStringLiteral(" error, run stopped: ") + describeFailure(failure);
        node->error = true;
        emit nodeFlagsChanged(node->uid);
        co_return;
    }
    if (!failure) {
        node->done = true;
        emit nodeFlagsChanged(node->uid);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("Workflow node ") + node->blueprint.id +
                              QStringLiteral(" retry failed: ") + describeFailure(failure);
    node->error = true;
    emit nodeFlagsChanged(node->uid);
    const QString error =
        QStringLiteral("Lỗi tại ") + node->blueprint.name + QStringLiteral(": ") + failureText(failure);
    if (!run->aborted)
        run->abortWords = error;
    setStatus(*run, error);
    run->aborted = true;
}

void WfRunEngine::setRunning(bool running)
{
    if (running_ == running)
        return;
    running_ = running;
    emit runningChanged(running_);
}

void WfRunEngine::setStatus(const Run& run, const QString& text)
{
    // After an abort the first error stays: a sibling's retry or error never replaces it. A run that
    // a newer one has followed writes nothing, so its late clearing never blanks the newer status.
    if (run.generation != generation_ || (run.aborted && !text.isEmpty()))
        return;
    writeStatus(text);
}

void WfRunEngine::writeStatus(const QString& text)
{
    if (statusText_ == text)
        return;
    statusText_ = text;
    emit statusTextChanged(statusText_);
}

void WfRunEngine::setProgress(double progress)
{
    if (progress_ == progress)
        return;
    progress_ = progress;
    emit progressChanged(progress_);
}

QString WfRunEngine::friendlyError(const QString& printed)
{
    QString text = printed;
    for (const QString& prefix : {QStringLiteral("FormatException: "), QStringLiteral("Exception: ")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            text.remove(at, prefix.size());
    }
    // Digits inside an address (a port 50300, a path with 403) are no status.
    static const QRegularExpression address(QStringLiteral(
        "[A-Za-z][A-Za-z0-9+.-]*://\\S*|\\b\\d{1,3}(\\.\\d{1,3}){3}(:\\d+)?|\\blocalhost:\\d+"));
    QString withoutAddresses = text;
    withoutAddresses.replace(address, QStringLiteral(" "));
    const auto has = [](const QString& in, std::initializer_list<const char*> parts) {
        return std::any_of(parts.begin(), parts.end(),
                           [&in](const char* part) { return in.contains(QLatin1String(part)); });
    };
    if (has(text, {"TimeoutException", "timed out"}))
        return QStringLiteral("Hết thời gian chờ - vui lòng thử lại");
    if (has(text, {"SocketException", "Connection refused"}))
        return QStringLiteral("Mất kết nối mạng - kiểm tra internet");
    if (has(withoutAddresses, {"500", "502", "503"}))
        return kBusyText;
    if (has(withoutAddresses, {"422"}))
        return kInvalidText;
    if (has(withoutAddresses, {"401", "403"}))
        return kNoAccessText;
    if (has(text, {"poll timeout", "poll failed"}))
        return QStringLiteral("Xử lý quá lâu - vui lòng thử lại");
    return cut(text);
}

QString WfRunEngine::friendlyError(const TransportException& error)
{
    using Kind = TransportException::Kind;
    switch (error.kind()) {
    case Kind::NoConnection:
        // A message may name the address refused; only the missing network module's text is kept.
        if (error.message() == TransportException::kNetworkModuleMissingText)
            return error.message();
        return QStringLiteral("Mất kết nối mạng - kiểm tra internet");
    case Kind::Timeout:
        return QStringLiteral("Hết thời gian chờ - vui lòng thử lại");
    case Kind::Status:
        if (error.status() >= 500 && error.status() <= 599)
            return kBusyText;
        if (error.status() == 422)
            return kInvalidText;
        if (error.status() == 401 || error.status() == 403)
            return kNoAccessText;
        break;
    case Kind::BadAnswer:
        break;
    }
    return cut(error.message());
}

QString WfRunEngine::failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const WfExecutionError& exception) {
        return exception.message();
    } catch (const TransportException& exception) {
        return friendlyError(exception);
    } catch (...) {
        return friendlyError(describeFailure(error));
    }
}

void WfRunEngine::resetForTests()
{
    executor_ = {};
    isPaid_ = {};
    signedInUser_.clear();
    ++session_;
    runOwner_.clear();
    currentRun_.reset();
    runs_.clear();
    keptCharges_.clear();
    running_ = false;
    statusText_.clear();
    progress_ = 0.0;
    ++generation_;
}

} // namespace velantis

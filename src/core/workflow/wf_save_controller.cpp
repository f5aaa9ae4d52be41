#include "core/workflow/wf_save_controller.h"

#include <QPointer>

#include "core/serial_queue.h"
#include "core/workflow/wf_graph_snapshot.h"
#include "core/workflow/wf_serializer.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"
#include "platform/app_exception.h"

namespace velantis {
namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

WfSaveController::WfSaveController(WfState& graph, QObject* parent)
    : QObject(parent), graph_(graph), turns_(std::make_shared<SerialQueue>()),
      status_(new PendingStatus(QStringLiteral("Đang lưu workflow..."), this))
{
}

WfSaveController::~WfSaveController() = default;

WfSaveController& WfSaveController::instance()
{
    static WfSaveController controller(WfState::instance());
    return controller;
}

bool WfSaveController::isSaving() const
{
    return status_->isBusy();
}

QCoro::Task<void> WfSaveController::saveWorkflow(QString name, std::optional<quint64> askedFor)
{
    QPointer<WfSaveController> self(this);
    QPointer<WfState> graph(&graph_);
    // The graph the user asked to save; an open or a clear makes another one.
    const quint64 epoch = askedFor.value_or(graph->epoch());
    name = name.trimmed();
    status_->begin();

    // The queue outlives this controller for as long as a save holds or awaits a turn.
    const std::shared_ptr<SerialQueue> turns = turns_;
    SerialQueue::Turn turn = co_await turns->next();
    if (!self || !graph)
        co_return;
    if (graph->epoch() != epoch) {
        cancel();
        co_return;
    }
    if (name.isEmpty())
        name = graph->currentWorkflowName();
    graph->setCurrentWorkflow(graph->currentWorkflowId(), name);

    const std::optional<QString> savedAs = graph->currentWorkflowId();
    std::optional<WfGraphSnapshot> snapshot;
    WorkflowService::SaveResult result;
    try {
        const std::optional<QString> problem = co_await WorkflowService::signInProblem();
        if (!self || !graph)
            co_return;
        // Replaced or emptied during the check: storing what is there now would put that graph under
        // this one's id and name.
        if (graph->epoch() != epoch) {
            cancel();
            co_return;
        }
        if (problem) {
            result.reason = *problem;
        } else {
            snapshot = WfGraphSnapshot::take(*graph);
            const QList<QVariantMap> nodes = co_await WfSerializer::serializeNodesAsync(*snapshot);
            const QList<QVariantMap> connections = WfSerializer::serializeConns(*snapshot);
            result = co_await WorkflowService::save(savedAs, name, nodes, connections);
        }
    } catch (const AppException& error) {
        result = {std::nullopt, error.printed()};
    } catch (const std::exception& error) {
        result = {std::nullopt, QString::fromUtf8(error.what())};
    }
    if (!self || !graph)
        co_return;

    // A graph emptied or replaced meanwhile is another one, even when its id is the same (none).
    if (result.id && graph->currentWorkflowId() == savedAs && graph->epoch() == epoch) {
        graph->setCurrentWorkflow(result.id, graph->currentWorkflowName());
        if (snapshot && WfGraphSnapshot::take(*graph) == *snapshot)
            graph->setHasUnsavedChanges(false);
    }
    status_->end();
    QString message = QStringLiteral("Lưu thất bại: ") + result.reason;
    if (result.id) {
        message = QStringLiteral("Đã lưu workflow ") + quoted(name);
        if (snapshot && WfSerializer::leavesOutVideo(*snapshot))
            message += QStringLiteral(" (kết quả video không được lưu)");
    }
    emit snackRequested(message);
}

void WfSaveController::cancel()
{
    status_->end();
    emit snackRequested(QStringLiteral("Đã hủy lưu: workflow đã thay đổi"));
}

void WfSaveController::resetForTests()
{
    status_->reset();
}

} // namespace velantis

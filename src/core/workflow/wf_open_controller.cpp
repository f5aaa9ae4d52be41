#include "core/workflow/wf_open_controller.h"

#include <QPointer>

#include "core/workflow/wf_serializer.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"

namespace velantis {

WfOpenController::WfOpenController(WfState& graph, QObject* parent) : QObject(parent), graph_(graph)
{
}

WfOpenController& WfOpenController::instance()
{
    static WfOpenController controller(WfState::instance());
    return controller;
}

void WfOpenController::setPending(int pending)
{
    pending_ = pending;
    const QString text = pending_ > 0 ? QStringLiteral("Đang tải workflow...") : QString();
    if (text == statusText_)
        return;
    statusText_ = text;
    emit statusTextChanged(statusText_);
}

QCoro::Task<std::optional<QList<SavedWorkflow>>> WfOpenController::listWorkflows()
{
    QPointer<WfOpenController> self(this);
    WorkflowService::ListResult result = co_await WorkflowService::list();
    if (!result.ok) {
        if (self)
            emit self->snackRequested(QStringLiteral("Tải danh sách thất bại: ") + result.reason);
        co_return std::nullopt;
    }
    co_return std::move(result.workflows);
}

QCoro::Task<void> WfOpenController::openWorkflow(SavedWorkflow workflow)
{
    QPointer<WfOpenController> self(this);
    QPointer<WfState> graph(&graph_);
    const quint64 ticket = ++latest_;
    const quint64 epoch = graph_.epoch();
    setPending(pending_ + 1);
    WfSerializer::LoadedGraph loaded =
        co_await WfSerializer::deserializeAsync(workflow.nodes, workflow.connections);
    if (!self || !graph)
        co_return;
    const bool newest = ticket == latest_ && graph->epoch() == epoch;
    if (newest)
        graph->replaceGraph(std::move(loaded.nodes), std::move(loaded.connections), workflow.id,
                            workflow.name);
    setPending(pending_ - 1);
    if (newest)
        emit snackRequested(QStringLiteral("Đã mở \"") + workflow.name + QLatin1Char('"'));
}

void WfOpenController::resetForTests()
{
    latest_ = 0;
    setPending(0);
}

} // namespace velantis

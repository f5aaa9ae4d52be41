/*
 * Lists saved workflows and opens one into the graph. Listing hands WorkflowService::list's
 * workflows to the caller, or requests a snack with the reason and returns nothing. Opening
 * deserializes the saved nodes and connections asynchronously, then swaps them in only if no later
 * open began and the graph's epoch held. A ticket and the epoch, both taken before the await,
 * decide that.
 */
#include "core/workflow/wf_open_controller.h"

#include <QPointer>

#include "core/workflow/wf_serializer.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"

namespace velantis {

WfOpenController::WfOpenController(WfState& graph, QObject* parent)
    : QObject(parent), graph_(graph), status_(new PendingStatus(QStringLiteral("Đang tải workflow..."), this))
{
}

WfOpenController& WfOpenController::instance()
{
    // A function-local static bound to WfState::instance(), built on first call.
    static WfOpenController controller(WfState::instance());
    return controller;
}

bool WfOpenController::isLoading() const
{
    return status_->isBusy();
}

QCoro::Task<std::optional<QList<SavedWorkflow>>> WfOpenController::listWorkflows()
{
    // The QPointer shows whether the controller was destroyed while the listing was awaited; if
    // so, no snack is requested.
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
    // Each open takes the next ticket: if open A takes 1 and B takes 2 before A resumes, A finds
    // latest_ at 2 and drops its graph.
    const quint64 ticket = ++latest_;
    // Taken before the await, so an open whose graph was emptied or replaced meanwhile no longer
    // matches and is dropped.
    const quint64 epoch = graph_.epoch();
    status_->begin();
    WfSerializer::LoadedGraph loaded =
        co_await WfSerializer::deserializeAsync(workflow.nodes, workflow.connections);
    if (!self || !graph)
        co_return;
    const bool newest = ticket == latest_ && graph->epoch() == epoch;
    if (newest)
        graph->replaceGraph(std::move(loaded.nodes), std::move(loaded.connections), workflow.id,
                            workflow.name);
    // Reached by every open that resumes with both objects alive, whether it won or not.
    status_->end();
    if (newest)
        emit snackRequested(QStringLiteral("Đã mở \"") + workflow.name + QLatin1Char('"'));
}

void WfOpenController::resetForTests()
{
    // Restarts the ticket count and resets the status.
    latest_ = 0;
    status_->reset();
}

} // namespace velantis

/*
 * Runs a delete through WorkflowService and turns its answer into a snack message for the listing
 * sheet.
 */
#include "core/workflow/wf_delete_controller.h"

#include <QPointer>

#include "core/workflow/workflow_service.h"

namespace velantis {

WfDeleteController& WfDeleteController::instance()
{
    static WfDeleteController controller;
    return controller;
}

QCoro::Task<bool> WfDeleteController::deleteWorkflow(SavedWorkflow workflow)
{
    // The controller may be gone by the time the await resumes, so the signal is emitted only
    // while the guarded pointer holds it. The result is returned either way.
    QPointer<WfDeleteController> self(this);
    const bool deleted = co_await WorkflowService::deleteWorkflow(workflow.id);
    const QString name = QLatin1Char('"') + workflow.name + QLatin1Char('"');
    if (self)
        emit self->snackRequested(deleted ? QStringLiteral("Đã xóa ") + name
                                          : QStringLiteral("Xóa thất bại ") + name);
    co_return deleted;
}

} // namespace velantis

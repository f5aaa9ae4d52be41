#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/workflow/saved_workflow.h"

namespace velantis {

// Deletes a saved workflow for the sheet that lists it. The answer says whether the database
// confirmed it: only then may the sheet drop the row. The message is "Đã xóa" or "Xóa thất bại" with
// the name in double quotes. The open graph, its id and its name are never touched, also when the
// deleted workflow is the open one. UI thread only.
class WfDeleteController final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static WfDeleteController& instance();

    QCoro::Task<bool> deleteWorkflow(SavedWorkflow workflow);

signals:
    void snackRequested(const QString& text);
};

} // namespace velantis

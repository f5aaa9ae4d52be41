#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/pending_status.h"
#include "core/workflow/saved_workflow.h"

namespace velantis {

class WfState;

// Lists the user's saved workflows and opens one into the graph, for whichever workflow screen is
// attached.
//
// Opening builds the new graph completely (pictures fetched) and only then puts it in place with the
// workflow's id and name, in one step; until then the old graph stays as it was, so a save meanwhile
// stores a whole graph under its own id; the editor takes no edits meanwhile (isLoading()). When opens
// overlap, the one asked for last wins; an open whose graph was emptied or replaced meanwhile by
// anything else (the user changed) is dropped. The unsaved flag is left alone. The status reads "Đang tải
// workflow..." while an open is under way; the messages come through snackRequested(). It keeps working when
// no screen is attached. UI thread only.
class WfOpenController final : public QObject {
    Q_OBJECT

public:
    explicit WfOpenController(WfState& graph, QObject* parent = nullptr);

    // Bound to the process-wide graph.
    static WfOpenController& instance();

    PendingStatus& status() const { return *status_; }
    bool isLoading() const;

    // The saved workflows, newest first, for the sheet (an empty list opens it too); none when the
    // listing failed, after asking for "Tải danh sách thất bại: " + the reason.
    QCoro::Task<std::optional<QList<SavedWorkflow>>> listWorkflows();
    QCoro::Task<void> openWorkflow(SavedWorkflow workflow);

    void resetForTests();

signals:
    void snackRequested(const QString& text);

private:
    WfState& graph_;
    PendingStatus* status_;
    quint64 latest_ = 0;
};

} // namespace velantis

#pragma once

#include <QList>

#include "core/workflow/saved_workflow.h"
#include "ui/bottom_sheet.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velantis {

// "Bộ Chế Tác Của Tôi": the listed saved workflows, newest first, with the count in the header. "Mở"
// closes the sheet and then opens the workflow; the delete button deletes it without a question and
// drops the row only when the database confirmed it; a drag down closes the sheet. The list is its own
// copy, changed only by those deletions. Opening and deleting go on after the sheet or the screen is
// gone.
class MyWorkflowsSheet final : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 360;

    MyWorkflowsSheet(QWidget* parent, QList<SavedWorkflow> workflows);

    const QList<SavedWorkflow>& list() const { return list_; }
    QString countText() const;

private:
    void rebuild();
    void deleteRow(SavedWorkflow workflow);

    QList<SavedWorkflow> list_;
    QLabel* count_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

} // namespace velantis

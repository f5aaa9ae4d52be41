#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/pending_status.h"

namespace velantis {

class SerialQueue;
class WfState;

// Saves the open graph as the user's saved workflow, for whichever workflow screen is attached.
//
// A save stores the graph it was asked for, as it was when its turn came and the sign-in was checked (a
// snapshot, taken before the first upload), under the id the graph had at its turn: without one a new
// document is made and its id becomes the graph's. The name goes into the graph at the save's turn. A
// graph replaced or emptied (an open, clear all, the end of the session) before the snapshot is
// another one: nothing is stored and the save ends with "Đã hủy lưu: workflow đã thay đổi".
// Saves take turns, so a second save waits for the first (and then updates the same document). Only
// a save the database confirmed changes the graph's id and clears the unsaved flag, and the flag only
// when the graph still equals what was stored; a failed one (signed out: nothing is uploaded) leaves
// both and asks for "Lưu thất bại: " + the reason. The status reads "Đang lưu workflow..." while a save
// is under way. It keeps working when no screen is attached; a screen shows status() and the
// messages of snackRequested(). UI thread only.
class WfSaveController final : public QObject {
    Q_OBJECT

public:
    explicit WfSaveController(WfState& graph, QObject* parent = nullptr);
    ~WfSaveController() override;

    // Bound to the process-wide graph.
    static WfSaveController& instance();

    PendingStatus& status() const { return *status_; }
    bool isSaving() const;

    // `name` is what the name dialog gave: trimmed, and the graph's name at the save's turn when it is
    // blank. `askedFor` is the graph's epoch() when the user asked (before the name dialog); none
    // stands for the graph as it is now.
    QCoro::Task<void> saveWorkflow(QString name, std::optional<quint64> askedFor = std::nullopt);

    void resetForTests();

signals:
    void snackRequested(const QString& text);

private:
    void cancel();

    WfState& graph_;
    std::shared_ptr<SerialQueue> turns_;
    PendingStatus* status_;
};

} // namespace velantis

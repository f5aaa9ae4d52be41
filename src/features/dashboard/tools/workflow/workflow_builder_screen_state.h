#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "features/dashboard/tools/workflow/wf_canvas_controller.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_status_line.h"
#include "ui/screen_state.h"

class QVariantAnimation;
class QWidget;

namespace velantis {

class MyWorkflowsSheet;
class WfCanvas;
class WfContextMenu;
class WfNode;
class WfPalette;
class WfPropertyPanel;
class WfRunEngine;
class WfRunSheet;
class WfState;
class WfStatusBar;
class WfTopBar;
class WorkflowBuilderScreen;
struct WfBlueprint;

// One visit of the workflow tab: the canvas fields (selection, clipboard, pending wire, zoom and pan,
// marquee, open palette section, flow phase) and the screen's operations. The graph, the saved
// workflow's id and name and the unsaved flag are the process-wide WfState; whether a run is going,
// its status and progress are read from WfRunEngine, so a visit that starts during a run shows it
// and cannot start a second one. The 2 s unsaved timer, the animations and every message and dialog
// end with the visit. UI thread only.
class WorkflowBuilderScreenState final : public ScreenState,
                                         public WfCanvasFields,
                                         private WfCanvasController::Host {
    Q_OBJECT
public:
    static constexpr int kUnsavedDelayMs = 2000;
    static constexpr int kFlowPeriodMs = 600;
    static constexpr int kPulsePeriodMs = 1600;
    // One turn of a running card's spinner.
    static constexpr int kSpinPeriodMs = 1000;
    static constexpr int kSnackMs = 2000;

    explicit WorkflowBuilderScreenState(WorkflowBuilderScreen* screen);
    ~WorkflowBuilderScreenState() override;

    void initState();

    WfCanvasController& controller() { return controller_; }
    WfState& graph() const { return graph_; }
    WorkflowBuilderScreen* screen() const;

    bool isRunning() const;
    // A stopped run's steps are still in flight: it no longer shows as a run.
    bool isRunStopping() const;
    double progress() const;
    QString statusText() const { return statusLine_.text(); }
    bool isListing() const { return listing_; }

    // Key handling of the whole screen; false leaves the key to others.
    bool handleKeyEvent(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void setSpaceHeld(bool held);

    void addNode(const WfBlueprint& blueprint, QPointF canvasPoint);
    void dropBlueprint(const WfBlueprint& blueprint, QPointF copyTopLeft);
    void deleteSelected();
    void clearAll();
    void copyNode();
    void pasteNode();
    void toggleSection(WfCat category);
    // Restarts the 2 s timer after which the graph counts as unsaved.
    void scheduleAutoSave() override;
    void showSnack(const QString& text) override;
    // Tells, in one snack, the kept charges of stopped steps of the signed-in account.
    void showStepCharges();
    // True while an open loads: the graph then takes no edit from the canvas or the property panel.
    bool refusesEdits() const override;
    // Brings "Đang tải workflow..." back to the status line, as news, and shows the screen again.
    void sayEditsRefused() override;
    // What the property panel's controls ask before they write.
    WfEditGate& editGate() { return *this; }

    // Opens the run-options sheet; nothing while a run is going or the graph is empty, and only the
    // waiting text while a stopped run's steps are in flight.
    void showRunOptions();
    void showCanvasContextMenu(QPointF globalPoint, QPointF canvasPoint);
    void showResultDialog(std::shared_ptr<WfNode> node);
    // Plays video bytes full screen over the screen; completes once the dialog has closed. Bytes the
    // player cannot open end with "Không phát được video".
    QCoro::Task<void> showVideoFullscreen(QByteArray bytes);
    QCoro::Task<void> saveWorkflow();
    QCoro::Task<void> showMyWorkflows();
    void showGuide();

    // The widgets, for tests and the next parts of the screen.
    WfCanvas* canvas() const { return canvas_; }
    WfTopBar* topBar() const { return topBar_; }
    WfPalette* palette() const { return palette_; }
    WfStatusBar* statusBar() const { return statusBar_; }
    // Where the property panel goes, right of the canvas; shown while the panel shows a node.
    QWidget* panelSlot() const { return panelSlot_; }
    WfPropertyPanel* propertyPanel() const { return panel_; }

protected:
    void sync() override;

private:
    void build();
    void followEngine();
    void startFlow();
    void stopFlow();
    void requestFocus() override;
    void showContextMenu(QPointF globalPoint, QPointF canvasPoint) override;
    void viewChanged() override;

    WfState& graph_;
    WfRunEngine& engine_;
    WfCanvasController controller_;
    WfStatusLine statusLine_;
    WfCanvas* canvas_ = nullptr;
    WfTopBar* topBar_ = nullptr;
    WfPalette* palette_ = nullptr;
    WfStatusBar* statusBar_ = nullptr;
    QWidget* panelSlot_ = nullptr;
    WfPropertyPanel* panel_ = nullptr;
    QVariantAnimation* ticker_ = nullptr;
    quint64 autoSaveGeneration_ = 0;
    bool listing_ = false;
    bool syncing_ = false;
};

} // namespace velantis

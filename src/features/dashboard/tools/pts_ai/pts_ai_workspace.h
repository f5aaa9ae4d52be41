#pragma once

#include <QWidget>

#include <functional>

#include "features/dashboard/tools/one_click_services.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"

namespace velantis {

class PtsCanvas;
class PtsSidebar;
class PtsWorkspaceTopBar;
struct PtsTool;

// The page of one photo tool, made by the catalogue when a tool card is chosen and dropped on
// "back": its top bar, canvas and sidebar over its state, which holds everything it shows and does
// and goes with it. `tool` is the catalogue's own record and outlives the page.
class PtsAiWorkspace final : public QWidget, private PtsAiWorkspaceState::Host {
    Q_OBJECT
public:
    PtsAiWorkspace(const PtsTool& chosen, OneClickServices services, std::function<void()> back,
                   QWidget* parent = nullptr);
    ~PtsAiWorkspace() override;

    const PtsTool& tool;
    const std::function<void()> onBack;

    PtsAiWorkspaceState* state() const { return state_; }
    PtsCanvas* canvas() const { return canvas_; }
    PtsSidebar* sidebar() const { return sidebar_; }
    PtsWorkspaceTopBar* topBar() const { return topBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState() override;
    void pulseChanged() override;
    void progressTicked() override;
    void strokeTipMoved() override;
    void strokeFinished() override;
    void dividerMoved(double previousSplit) override;
    bool canvasSeen() const override;
    void showSnack(const QString& text) override;
    QCoro::Task<std::optional<QString>> chooseFile(QString title, QString filterName,
                                                   QStringList extensions) override;

    PtsAiWorkspaceState* state_;
    PtsWorkspaceTopBar* topBar_ = nullptr;
    PtsCanvas* canvas_ = nullptr;
    PtsSidebar* sidebar_ = nullptr;
};

} // namespace velantis

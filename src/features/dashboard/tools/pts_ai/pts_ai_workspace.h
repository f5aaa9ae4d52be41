#pragma once

#include <QWidget>

#include <functional>

#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

class PtsAiWorkspaceState;
struct PtsTool;

// The page of one photo tool, made by the catalogue when a tool card is chosen and dropped on
// "back". Everything it shows and does is its state's, which goes with it. `tool` is the catalogue's
// own record and outlives the page.
class PtsAiWorkspace final : public QWidget {
    Q_OBJECT
public:
    PtsAiWorkspace(const PtsTool& chosen, OneClickServices services, std::function<void()> back,
                   QWidget* parent = nullptr);

    const PtsTool& tool;
    const std::function<void()> onBack;

    PtsAiWorkspaceState* state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PtsAiWorkspaceState* state_;
};

} // namespace velantis

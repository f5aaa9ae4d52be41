#pragma once

#include <QWidget>

namespace velantis {

class WorkflowBuilderScreenState;

// The workflow builder, tab 12 of the dashboard, made anew on every entry of the tab. Everything it
// shows and does is its state's (WorkflowBuilderScreenState), which goes with it; the graph stays.
class WorkflowBuilderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit WorkflowBuilderScreen(QWidget* parent = nullptr);

    WorkflowBuilderScreenState* state() const { return state_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WorkflowBuilderScreenState* state_;
    bool focusTaken_ = false;
};

} // namespace velantis

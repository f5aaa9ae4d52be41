/*
 * Hosts the workflow builder as a focusable widget that hands its layout, key handling and
 * behaviour to a WorkflowBuilderScreenState. The state is created in the constructor, and its
 * initState runs before the constructor returns.
 */
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"

#include <QKeyEvent>

#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"

namespace velantis {

WorkflowBuilderScreen::WorkflowBuilderScreen(QWidget* parent)
    : QWidget(parent), state_(new WorkflowBuilderScreenState(this))
{
    setObjectName(QStringLiteral("workflowBuilderScreen"));
    setFocusPolicy(Qt::StrongFocus);
    state_->initState();
}

void WorkflowBuilderScreen::keyPressEvent(QKeyEvent* event)
{
    // Only a real press, not auto-repeat, marks Space as held. Every key then goes to the state,
    // and keys it does not handle go on to QWidget's default handling.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        state_->setSpaceHeld(true);
    if (state_->handleKeyEvent(event->key(), event->modifiers(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void WorkflowBuilderScreen::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        state_->setSpaceHeld(false);
    QWidget::keyReleaseEvent(event);
}

void WorkflowBuilderScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The screen takes the keyboard focus when it is first shown.
    if (!focusTaken_) {
        focusTaken_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velantis

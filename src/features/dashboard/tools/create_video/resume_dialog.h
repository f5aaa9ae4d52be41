#pragma once

#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class AppButton;

// The dialog after a failed create-video run: what completed (a green box, when anything did), the
// failed step and the failure (a red box), and the question whether to go on. A tap outside does not
// close it. It answers true for "Tiếp tục" and false for "Hủy".
class ResumeDialog final : public ModalDialog {
    Q_OBJECT
public:
    ResumeDialog(QWidget* parent, const CreateVideoTool::ResumePrompt& prompt);

    // Opens the dialog over the window of `parent`: true, false, or none when it went otherwise.
    static QCoro::Task<std::optional<bool>> ask(QWidget* parent, CreateVideoTool::ResumePrompt prompt);

    QLabel* completedLabel() const { return completed_; }
    QLabel* failedStepLabel() const { return failedStep_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* continueButton() const { return continue_; }

private:
    QLabel* completed_ = nullptr;
    QLabel* failedStep_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* continue_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QString>

#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class AppButton;

// A question with two actions: a text button that answers false and a gold filled button that
// answers true. Any other way of closing it (Escape, the window closed) is no answer.
class ConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;
    };

    ConfirmDialog(QWidget* parent, const Texts& texts);

    // Opens the dialog and completes with true only when the confirm action was chosen.
    static QCoro::Task<bool> ask(QWidget* parent, Texts texts, QString objectName = {});

    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* confirmButton() const { return confirm_; }

private:
    QLabel* title_;
    QLabel* message_;
    AppButton* cancel_;
    AppButton* confirm_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QVariant>

#include "ui/async_result.h"
#include "ui/soft_shadow.h"

namespace velantis {

// The base of the application's dialogs: a window-modal card over its parent window whose answer is
// awaited, never blocked on (no exec()). answer() opens the dialog and completes with the value given
// to finishWith(), or with a null QVariant when the dialog is dismissed otherwise (Escape, closed, or
// deleted). The dialog deletes itself once it has answered. Subclasses build their content into
// body() and call finishWith() from their actions. UI thread only.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent);
    ~ModalDialog() override;

    // Opens `dialog` and completes with its answer; `dialog` is gone (or going) by then.
    static QCoro::Task<QVariant> answer(ModalDialog* dialog);

    void finishWith(QVariant answer);

    // The card that holds the content.
    QWidget* body() const { return body_; }

    void done(int code) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* body_;
    SoftShadow shadow_;
    QVariant answer_;
    AsyncResult<QVariant> result_;
};

} // namespace velantis

#pragma once

#include <QPointer>
#include <QString>

#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

// "Please wait" over the whole window: a spinner and one line of text on a card, above every dialog
// and below the snack bars. Neither a tap on the barrier nor Escape closes it; its owner does, with
// dismiss(). It goes with its window: owners hold it in a QPointer and dismiss it only while it
// lives. UI thread only.
class LoadingDialog final : public ModalDialog {
    Q_OBJECT
public:
    LoadingDialog(QWidget* parent, const QString& text);

    // Shows a loading dialog over the window of `context` at once; null without a context.
    static QPointer<LoadingDialog> showOver(QWidget* context, const QString& text);

    void dismiss() { reject(); }

    QLabel* textLabel() const { return text_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* text_;
};

} // namespace velantis

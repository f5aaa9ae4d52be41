#pragma once

#include <QColor>
#include <QString>

#include "ui/modal_dialog.h"

class QLabel;
class QVBoxLayout;

namespace velantis {

class AppButton;
class GlyphBadge;
class LabeledTextField;

// The frame of the settings screen's account dialogs: a title (optionally with an icon and its own
// colour), a line of text, the dialog's fields or lines, and two actions. The cancel action closes
// the dialog without an answer; the confirm action only emits confirmed(): whoever runs the dialog
// decides what it does. While busy the confirm action shows a spinner and ignores clicks, and the
// cancel action stays usable.
class AccountFormDialog final : public ModalDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;
    };

    AccountFormDialog(QWidget* parent, const Texts& texts);

    void setTitleLook(char16_t icon, const QColor& color);
    // The confirm action's fill in place of the gold.
    void setConfirmColor(const QColor& color);
    // A field with a hint and a leading icon, placed under the text; named as LabeledTextField names.
    LabeledTextField* addField(const QString& name, const QString& hint, char16_t icon, bool obscured);
    void addContent(QWidget* widget);

    void setBusy(bool busy);
    bool isBusy() const;

    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* confirmButton() const { return confirm_; }

signals:
    void confirmed();

private:
    GlyphBadge* titleIcon_;
    QLabel* title_;
    QLabel* message_;
    QVBoxLayout* content_;
    AppButton* cancel_;
    AppButton* confirm_;
};

} // namespace velantis

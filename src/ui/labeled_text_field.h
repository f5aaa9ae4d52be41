#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;

namespace velantis {

// A labelled input of the account forms: the label above a filled, rounded field with a grey hint,
// a leading icon and an optional trailing action, and the validator's message under it. The
// validator runs only when validate() is called (forms validate on submit); its message stays until
// the next validate(). The outline is light when idle, gold when focused and red while a message
// shows and the field is not focused.
//
// Object names follow the name given: <name>Field (this), <name>Input (the line edit), <name>Error
// (the message), <name>Trailing (the trailing action).
class LabeledTextField final : public QWidget {
    Q_OBJECT
public:
    // Returns the message for `text`, or an empty string when it is valid.
    using Validator = std::function<QString(const QString& text)>;

    LabeledTextField(const QString& name, const QString& label, const QString& hint, char16_t icon,
                     Validator validator, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const { return edit_->text(); }

    void setObscured(bool obscured);
    bool isObscured() const { return edit_->echoMode() == QLineEdit::Password; }
    void setInputHints(Qt::InputMethodHints hints) { edit_->setInputMethodHints(hints); }

    // The trailing icon action (the password's eye): made on the first call, its icon and tool tip
    // changed on later ones.
    QAction* setTrailingAction(char16_t icon, const QString& toolTip);
    QAction* trailingAction() const { return trailing_; }

    // Runs the validator, shows its message (or clears it) and tells whether the text is valid.
    bool validate();
    QString errorText() const { return error_; }

private:
    void updateOutline();

    QLabel* label_;
    QLineEdit* edit_;
    QLabel* message_;
    QAction* trailing_ = nullptr;
    Validator validator_;
    QString error_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QString>

#include "features/auth/account_form_state.h"

class QLineEdit;

namespace velantis {

class RegisterScreen;

// The state of the registration page, built like the sign-in page's (LoginScreenState) with its own
// form: name, e-mail, password and its confirmation, validated only on submit. A registration and a
// Google sign-in each have their own busy flag and never lock each other; the last failure decides
// errorMessage. A Google failure shows only a fixed text, whatever its error code. Results that
// arrive after the page is gone change nothing.
class RegisterScreenState final : public AccountFormState {
    Q_OBJECT
public:
    RegisterScreenState(RegisterScreen* screen, AccountActions actions);

    QLineEdit* nameController = nullptr;
    QLineEdit* emailController = nullptr;
    QLineEdit* passwordController = nullptr;
    QLineEdit* confirmController = nullptr;
    bool obscureConfirm = true;

    QCoro::Task<void> registerWithEmail();
    QCoro::Task<void> signInWithGoogle();
    // Removes the page from the navigation stack (the back button and the "Đăng nhập" link).
    void leave();

    static QString getFirebaseErrorMessage(const QString& code);

    LabeledTextField* nameField() const { return nameField_; }
    LabeledTextField* emailField() const { return emailField_; }
    LabeledTextField* passwordField() const { return passwordField_; }
    LabeledTextField* confirmField() const { return confirmField_; }
    AppButton* registerButton() const { return registerButton_; }

private:
    void sync() override;
    void startGoogleSignIn() override { signInWithGoogle(); }
    QWidget* buildBrandPane();
    QWidget* buildForm();
    QWidget* buildHeader(QWidget* parent);

    LabeledTextField* nameField_ = nullptr;
    LabeledTextField* emailField_ = nullptr;
    LabeledTextField* passwordField_ = nullptr;
    LabeledTextField* confirmField_ = nullptr;
    AppButton* registerButton_ = nullptr;
};

} // namespace velantis

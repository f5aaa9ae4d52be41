#pragma once

#include <QCoroTask>
#include <QString>

#include "features/auth/account_form_state.h"

class QLineEdit;

namespace velantis {

class LoginScreen;

// The state of the sign-in page: its fields, the operations its controls start, and the widgets
// it builds once into the screen and updates in sync(). The form is validated only on submit; the
// e-mail sign-in and the Google sign-in each have their own busy flag and never lock each other;
// the reset and registration links are always enabled. The last operation to fail decides
// errorMessage, which is cleared only when a sign-in starts. Results that arrive after the screen
// is gone change nothing. A successful sign-in changes nothing here: AuthGate replaces the page.
class LoginScreenState final : public AccountFormState {
    Q_OBJECT
public:
    LoginScreenState(LoginScreen* screen, AccountActions actions);

    QLineEdit* emailController = nullptr;
    QLineEdit* passwordController = nullptr;

    QCoro::Task<void> signInWithEmail();
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> resetPassword();
    // Pushes the registration page above the current page.
    void openRegister();

    static QString getFirebaseErrorMessage(const QString& code);

    LabeledTextField* emailField() const { return emailField_; }
    LabeledTextField* passwordField() const { return passwordField_; }
    AppButton* signInButton() const { return signInButton_; }

private:
    void sync() override;
    void startGoogleSignIn() override { signInWithGoogle(); }
    QWidget* buildBrandPane();
    QWidget* buildForm();

    LabeledTextField* emailField_ = nullptr;
    LabeledTextField* passwordField_ = nullptr;
    AppButton* signInButton_ = nullptr;
};

} // namespace velantis

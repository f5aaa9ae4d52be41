#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

#include "features/auth/account_actions.h"

class QLineEdit;
class QVariantAnimation;

namespace velantis {

class AccountPage;
class AppButton;
class ErrorBox;
class LabeledTextField;
class LoginScreen;

// The state of the sign-in page: its fields, the operations its controls start, and the widgets
// it builds once into the screen and updates in sync(). The form is validated only on submit; the
// e-mail sign-in and the Google sign-in each have their own busy flag and never lock each other;
// the reset and registration links are always enabled. The last operation to fail decides
// errorMessage, which is cleared only when a sign-in starts. Results that arrive after the screen
// is gone change nothing. A successful sign-in changes nothing here: AuthGate replaces the page.
class LoginScreenState final : public QObject {
    Q_OBJECT
public:
    LoginScreenState(LoginScreen* screen, AccountActions actions);

    QLineEdit* emailController = nullptr;
    QLineEdit* passwordController = nullptr;
    bool isLoading = false;
    bool isGoogleLoading = false;
    bool obscurePassword = true;
    std::optional<QString> errorMessage;
    QVariantAnimation* animController = nullptr;

    // The entry animation's opacity (0 to 1) and slide offset, from (0, 0.15) to (0, 0).
    qreal fadeAnim() const;
    QPointF slideAnim() const;

    void setState(const std::function<void()>& change);

    QCoro::Task<void> signInWithEmail();
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> resetPassword();
    // Pushes the registration page above the current page.
    void openRegister();

    static QString getFirebaseErrorMessage(const QString& code);

    AccountPage* page() const { return page_; }
    LabeledTextField* emailField() const { return emailField_; }
    LabeledTextField* passwordField() const { return passwordField_; }
    AppButton* googleButton() const { return googleButton_; }
    AppButton* signInButton() const { return signInButton_; }
    ErrorBox* errorBox() const { return errorBox_; }

private:
    void build();
    void sync();
    // Runs every validator (so that every message shows) and tells whether all passed.
    bool validateForm();
    QWidget* buildBrandPane();
    QWidget* buildForm();

    LoginScreen* screen_;
    AccountActions actions_;
    AccountPage* page_ = nullptr;
    LabeledTextField* emailField_ = nullptr;
    LabeledTextField* passwordField_ = nullptr;
    AppButton* googleButton_ = nullptr;
    AppButton* signInButton_ = nullptr;
    AppButton* forgotButton_ = nullptr;
    AppButton* registerLink_ = nullptr;
    ErrorBox* errorBox_ = nullptr;
};

} // namespace velantis

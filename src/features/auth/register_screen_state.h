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
class RegisterScreen;

// The state of the registration page, built like the sign-in page's (LoginScreenState) with its own
// form: name, e-mail, password and its confirmation, validated only on submit. A registration and a
// Google sign-in each have their own busy flag and never lock each other; the last failure decides
// errorMessage. A Google failure shows only a fixed text, whatever its error code. Results that
// arrive after the page is gone change nothing.
class RegisterScreenState final : public QObject {
    Q_OBJECT
public:
    RegisterScreenState(RegisterScreen* screen, AccountActions actions);

    QLineEdit* nameController = nullptr;
    QLineEdit* emailController = nullptr;
    QLineEdit* passwordController = nullptr;
    QLineEdit* confirmController = nullptr;
    bool isLoading = false;
    bool isGoogleLoading = false;
    bool obscurePassword = true;
    bool obscureConfirm = true;
    std::optional<QString> errorMessage;
    QVariantAnimation* animController = nullptr;

    qreal fadeAnim() const;
    QPointF slideAnim() const;

    void setState(const std::function<void()>& change);

    QCoro::Task<void> registerWithEmail();
    QCoro::Task<void> signInWithGoogle();
    // Removes the page from the navigation stack (the back button and the "Đăng nhập" link).
    void leave();

    static QString getFirebaseErrorMessage(const QString& code);

    AccountPage* page() const { return page_; }
    LabeledTextField* nameField() const { return nameField_; }
    LabeledTextField* emailField() const { return emailField_; }
    LabeledTextField* passwordField() const { return passwordField_; }
    LabeledTextField* confirmField() const { return confirmField_; }
    AppButton* googleButton() const { return googleButton_; }
    AppButton* registerButton() const { return registerButton_; }
    ErrorBox* errorBox() const { return errorBox_; }

private:
    void build();
    void sync();
    bool validateForm();
    QWidget* buildBrandPane();
    QWidget* buildForm();
    QWidget* buildHeader(QWidget* parent);

    RegisterScreen* screen_;
    AccountActions actions_;
    AccountPage* page_ = nullptr;
    LabeledTextField* nameField_ = nullptr;
    LabeledTextField* emailField_ = nullptr;
    LabeledTextField* passwordField_ = nullptr;
    LabeledTextField* confirmField_ = nullptr;
    AppButton* backButton_ = nullptr;
    AppButton* googleButton_ = nullptr;
    AppButton* registerButton_ = nullptr;
    AppButton* signInLink_ = nullptr;
    ErrorBox* errorBox_ = nullptr;
};

} // namespace velantis

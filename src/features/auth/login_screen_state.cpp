#include "features/auth/login_screen_state.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "features/auth/account_failure.h"
#include "features/auth/account_form_parts.h"
#include "features/auth/account_page.h"
#include "features/auth/account_validators.h"
#include "features/auth/brand_pane.h"
#include "features/auth/error_box.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "ui/app_button.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"

namespace velantis {

LoginScreenState::LoginScreenState(LoginScreen* screen, AccountActions actions)
    : QObject(screen), screen_(screen), actions_(std::move(actions))
{
    build();
    animController = page_->entryAnimation();
    sync();
}

qreal LoginScreenState::fadeAnim() const
{
    return page_->fade();
}

QPointF LoginScreenState::slideAnim() const
{
    return {0, page_->slide()};
}

void LoginScreenState::setState(const std::function<void()>& change)
{
    change();
    sync();
}

void LoginScreenState::build()
{
    page_ = new AccountPage(buildBrandPane(), buildForm(), screen_);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

QWidget* LoginScreenState::buildBrandPane()
{
    auto* pane = new BrandPane(QStringLiteral("Velantis"),
                               QStringLiteral("Tạo video thời trang chuyên nghiệp\nbằng trí tuệ nhân tạo"));
    pane->addRow(BrandPane::featureRow(IconFont::kVideocam, QStringLiteral("Video AI Kling"),
                                       QStringLiteral("Tạo video thời trang tự động")));
    pane->addRow(BrandPane::featureRow(IconFont::kStyle, QStringLiteral("Try-on ảo"),
                                       QStringLiteral("Thử đồ trên người mẫu AI")));
    pane->addRow(BrandPane::featureRow(IconFont::kCloudUpload, QStringLiteral("Cloud lưu trữ"),
                                       QStringLiteral("Xuất & chia sẻ mọi nơi")));
    return pane;
}

QWidget* LoginScreenState::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("loginForm"));

    googleButton_ = AccountFormParts::googleButton(form);
    emailField_ = new LabeledTextField(QStringLiteral("email"), QStringLiteral("Email"),
                                       QStringLiteral("email@example.com"), IconFont::kMailOutline,
                                       &AccountValidators::email, form);
    emailField_->setInputHints(Qt::ImhEmailCharactersOnly);
    emailController = emailField_->lineEdit();
    passwordField_ = new LabeledTextField(QStringLiteral("password"), QStringLiteral("Mật khẩu"),
                                          QStringLiteral("••••••••"), IconFont::kLockOutline,
                                          &AccountValidators::signInPassword, form);
    passwordController = passwordField_->lineEdit();
    QAction* eye = passwordField_->setTrailingAction(IconFont::kVisibilityOff, QString());
    connect(eye, &QAction::triggered, this,
            [this] { setState([this] { obscurePassword = !obscurePassword; }); });

    forgotButton_ = new AppButton(QStringLiteral("Quên mật khẩu?"), AppButton::Style::Text, form);
    forgotButton_->setObjectName(QStringLiteral("forgotPasswordButton"));
    forgotButton_->setCompact(true);
    forgotButton_->setHorizontalPadding(8);
    auto* forgotRow = new QHBoxLayout;
    forgotRow->setContentsMargins(0, 0, 0, 0);
    forgotRow->addStretch(1);
    forgotRow->addWidget(forgotButton_);

    errorBox_ = new ErrorBox(form);
    signInButton_ = AccountFormParts::primaryButton(QStringLiteral("Đăng nhập"), form);
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    QWidget* registerLine = AccountFormParts::linkLine(QStringLiteral("Chưa có tài khoản? "),
                                                       QStringLiteral("Đăng ký ngay"), &registerLink_, form);
    registerLink_->setObjectName(QStringLiteral("registerLink"));

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AccountFormParts::title(QStringLiteral("Chào mừng trở lại"), form));
    layout->addSpacing(8);
    layout->addWidget(AccountFormParts::subtitle(QStringLiteral("Đăng nhập để tiếp tục sáng tạo"), form));
    layout->addSpacing(32);
    layout->addWidget(googleButton_);
    layout->addSpacing(24);
    layout->addWidget(AccountFormParts::divider(QStringLiteral("hoặc"), form));
    layout->addSpacing(24);
    layout->addWidget(emailField_);
    layout->addSpacing(18);
    layout->addWidget(passwordField_);
    layout->addSpacing(4);
    layout->addLayout(forgotRow);
    layout->addSpacing(12);
    layout->addWidget(errorBox_);
    layout->addSpacing(16);
    layout->addWidget(signInButton_);
    layout->addSpacing(20);
    layout->addWidget(registerLine);

    connect(googleButton_, &AppButton::clicked, this, [this] { signInWithGoogle(); });
    connect(signInButton_, &AppButton::clicked, this, [this] { signInWithEmail(); });
    connect(forgotButton_, &AppButton::clicked, this, [this] { resetPassword(); });
    connect(registerLink_, &AppButton::clicked, this, [this] { openRegister(); });
    return form;
}

void LoginScreenState::sync()
{
    errorBox_->setMessage(errorMessage);
    signInButton_->setBusy(isLoading);
    googleButton_->setBusy(isGoogleLoading);
    passwordField_->setObscured(obscurePassword);
    // A struck-out eye while the text is hidden, an open eye while it shows.
    passwordField_->setTrailingAction(obscurePassword ? IconFont::kVisibilityOff : IconFont::kVisibility,
                                      QString());
}

bool LoginScreenState::validateForm()
{
    const bool emailValid = emailField_->validate();
    const bool passwordValid = passwordField_->validate();
    return emailValid && passwordValid;
}

QCoro::Task<void> LoginScreenState::signInWithEmail()
{
    if (!validateForm())
        co_return;
    setState([this] {
        isLoading = true;
        errorMessage.reset();
    });
    QPointer<LoginScreenState> self(this);
    std::optional<QString> failure;
    try {
        co_await actions_.signInWithEmail(emailController->text().trimmed(), passwordController->text());
    } catch (...) {
        const AccountFailure error = AccountFailure::from(std::current_exception());
        if (error.code)
            failure = getFirebaseErrorMessage(*error.code);
        else if (error.isAccountLocked())
            failure = AccountFailure::kLockedMessage;
        else
            failure = AccountFailure::kGenericMessage;
    }
    if (!self)
        co_return;
    setState([this, &failure] {
        if (failure)
            errorMessage = failure;
        isLoading = false;
    });
}

QCoro::Task<void> LoginScreenState::signInWithGoogle()
{
    setState([this] {
        isGoogleLoading = true;
        errorMessage.reset();
    });
    QPointer<LoginScreenState> self(this);
    std::optional<QString> failure;
    try {
        co_await actions_.signInWithGoogle();
    } catch (...) {
        const AccountFailure error = AccountFailure::from(std::current_exception());
        if (error.code) {
            failure = getFirebaseErrorMessage(*error.code);
        } else if (error.isAccountLocked()) {
            failure = AccountFailure::kLockedMessage;
        } else {
            qDebug().noquote() << QStringLiteral("Google Sign-In catch: ") + error.printed;
            failure = QStringLiteral("Đăng nhập Google thất bại: ") + error.printed;
        }
    }
    if (!self)
        co_return;
    setState([this, &failure] {
        if (failure)
            errorMessage = failure;
        isGoogleLoading = false;
    });
}

QCoro::Task<void> LoginScreenState::resetPassword()
{
    const QString email = emailController->text().trimmed();
    if (email.isEmpty()) {
        setState([this] { errorMessage = QStringLiteral("Vui lòng nhập email để đặt lại mật khẩu."); });
        co_return;
    }
    QPointer<LoginScreenState> self(this);
    bool sent = true;
    try {
        co_await actions_.resetPassword(email);
    } catch (...) {
        sent = false;
    }
    if (!self)
        co_return;
    if (sent)
        SnackBar::showSuccess(screen_, QStringLiteral("Đã gửi email đặt lại mật khẩu đến ") + email);
    else
        setState([this] { errorMessage = QStringLiteral("Không thể gửi email. Kiểm tra lại địa chỉ."); });
}

void LoginScreenState::openRegister()
{
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator) {
        qWarning("LoginScreen: no navigator to open the registration page in");
        return;
    }
    // The registration page removes itself; its result means nothing here.
    navigator->push(new RegisterScreen(actions_));
}

QString LoginScreenState::getFirebaseErrorMessage(const QString& code)
{
    if (code == QLatin1String("user-not-found"))
        return QStringLiteral("Không tìm thấy tài khoản với email này.");
    if (code == QLatin1String("wrong-password"))
        return QStringLiteral("Mật khẩu không đúng.");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("Email không hợp lệ.");
    if (code == QLatin1String("user-disabled"))
        return QStringLiteral("Tài khoản đã bị vô hiệu hóa.");
    if (code == QLatin1String("too-many-requests"))
        return QStringLiteral("Quá nhiều lần thử. Vui lòng thử lại sau.");
    if (code == QLatin1String("invalid-credential"))
        return QStringLiteral("Email hoặc mật khẩu không đúng.");
    return QStringLiteral("Đã xảy ra lỗi (") + code + QStringLiteral("). Vui lòng thử lại.");
}

} // namespace velantis

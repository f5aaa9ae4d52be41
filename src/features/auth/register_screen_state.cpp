#include "features/auth/register_screen_state.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "features/auth/account_failure.h"
#include "features/auth/account_form_parts.h"
#include "features/auth/account_page.h"
#include "features/auth/account_validators.h"
#include "features/auth/brand_pane.h"
#include "features/auth/error_box.h"
#include "features/auth/register_screen.h"
#include "ui/app_button.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"
#include "ui/navigator.h"

namespace velantis {

RegisterScreenState::RegisterScreenState(RegisterScreen* screen, AccountActions actions)
    : QObject(screen), screen_(screen), actions_(std::move(actions))
{
    build();
    animController = page_->entryAnimation();
    sync();
}

qreal RegisterScreenState::fadeAnim() const
{
    return page_->fade();
}

QPointF RegisterScreenState::slideAnim() const
{
    return {0, page_->slide()};
}

void RegisterScreenState::setState(const std::function<void()>& change)
{
    change();
    sync();
}

void RegisterScreenState::build()
{
    page_ = new AccountPage(buildBrandPane(), buildForm(), screen_);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

QWidget* RegisterScreenState::buildBrandPane()
{
    auto* pane = new BrandPane(QStringLiteral("Tham gia\nVelantis"),
                               QStringLiteral("Tạo tài khoản miễn phí và nhận ngay\n50 xu để tạo video AI"));
    for (const char* benefit : {"50 xu miễn phí khi đăng ký", "Tạo video Velantis",
                                "Thử đồ ảo trên người mẫu", "Lưu trữ đám mây an toàn"})
        pane->addRow(BrandPane::benefitRow(QString::fromUtf8(benefit)));
    return pane;
}

QWidget* RegisterScreenState::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    backButton_ = new AppButton(QString(), AppButton::Style::Text, header);
    backButton_->setObjectName(QStringLiteral("backButton"));
    backButton_->setCompact(true);
    backButton_->setHorizontalPadding(10);
    backButton_->setCornerRadius(20);
    backButton_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, IconFont::kArrowBack, area, QColor::fromRgba(AppTheme::kText));
        },
        22);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(AccountFormParts::title(QStringLiteral("Tạo tài khoản"), header));
    titles->addWidget(AccountFormParts::subtitle(QStringLiteral("Nhập thông tin để bắt đầu"), header));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(backButton_, 0, Qt::AlignTop);
    layout->addLayout(titles, 1);
    return header;
}

QWidget* RegisterScreenState::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("registerForm"));

    QWidget* header = buildHeader(form);
    googleButton_ = AccountFormParts::googleButton(form);
    nameField_ = new LabeledTextField(QStringLiteral("name"), QStringLiteral("Họ và tên"),
                                      QStringLiteral("Nguyễn Văn A"), IconFont::kPersonOutline,
                                      &AccountValidators::name, form);
    nameController = nameField_->lineEdit();
    emailField_ = new LabeledTextField(QStringLiteral("email"), QStringLiteral("Email"),
                                       QStringLiteral("email@example.com"), IconFont::kMailOutline,
                                       &AccountValidators::email, form);
    emailField_->setInputHints(Qt::ImhEmailCharactersOnly);
    emailController = emailField_->lineEdit();
    passwordField_ = new LabeledTextField(QStringLiteral("password"), QStringLiteral("Mật khẩu"),
                                          QStringLiteral("Tối thiểu 6 ký tự"), IconFont::kLockOutline,
                                          &AccountValidators::newPassword, form);
    passwordController = passwordField_->lineEdit();
    // The confirmation is checked against the password as it reads when the form is submitted.
    confirmField_ = new LabeledTextField(
        QStringLiteral("confirm"), QStringLiteral("Xác nhận mật khẩu"), QStringLiteral("Nhập lại mật khẩu"),
        IconFont::kLockOutline,
        [password = passwordController](const QString& text) {
            return AccountValidators::confirmation(text, password->text());
        },
        form);
    confirmController = confirmField_->lineEdit();
    connect(passwordField_->setTrailingAction(IconFont::kVisibilityOff, QString()), &QAction::triggered, this,
            [this] { setState([this] { obscurePassword = !obscurePassword; }); });
    connect(confirmField_->setTrailingAction(IconFont::kVisibilityOff, QString()), &QAction::triggered, this,
            [this] { setState([this] { obscureConfirm = !obscureConfirm; }); });

    errorBox_ = new ErrorBox(form);
    registerButton_ = AccountFormParts::primaryButton(QStringLiteral("Tạo tài khoản"), form);
    registerButton_->setObjectName(QStringLiteral("registerButton"));
    QWidget* signInLine = AccountFormParts::linkLine(QStringLiteral("Đã có tài khoản? "),
                                                     QStringLiteral("Đăng nhập"), &signInLink_, form);
    signInLink_->setObjectName(QStringLiteral("signInLink"));

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addSpacing(28);
    layout->addWidget(googleButton_);
    layout->addSpacing(22);
    layout->addWidget(AccountFormParts::divider(QStringLiteral("hoặc đăng ký bằng email"), form));
    layout->addSpacing(22);
    for (LabeledTextField* field : {nameField_, emailField_, passwordField_, confirmField_}) {
        layout->addWidget(field);
        layout->addSpacing(16);
    }
    layout->addWidget(errorBox_);
    layout->addSpacing(12);
    layout->addWidget(registerButton_);
    layout->addSpacing(20);
    layout->addWidget(signInLine);

    connect(backButton_, &AppButton::clicked, this, &RegisterScreenState::leave);
    connect(signInLink_, &AppButton::clicked, this, &RegisterScreenState::leave);
    connect(googleButton_, &AppButton::clicked, this, [this] { signInWithGoogle(); });
    connect(registerButton_, &AppButton::clicked, this, [this] { registerWithEmail(); });
    return form;
}

void RegisterScreenState::sync()
{
    errorBox_->setMessage(errorMessage);
    registerButton_->setBusy(isLoading);
    googleButton_->setBusy(isGoogleLoading);
    passwordField_->setObscured(obscurePassword);
    passwordField_->setTrailingAction(obscurePassword ? IconFont::kVisibilityOff : IconFont::kVisibility,
                                      QString());
    confirmField_->setObscured(obscureConfirm);
    confirmField_->setTrailingAction(obscureConfirm ? IconFont::kVisibilityOff : IconFont::kVisibility,
                                     QString());
}

bool RegisterScreenState::validateForm()
{
    bool valid = true;
    for (LabeledTextField* field : {nameField_, emailField_, passwordField_, confirmField_})
        valid = field->validate() && valid;
    return valid;
}

void RegisterScreenState::leave()
{
    if (Navigator* navigator = Navigator::of(screen_))
        navigator->pop(screen_);
}

QCoro::Task<void> RegisterScreenState::registerWithEmail()
{
    if (!validateForm())
        co_return;
    setState([this] {
        isLoading = true;
        errorMessage.reset();
    });
    QPointer<RegisterScreenState> self(this);
    std::optional<QString> failure;
    try {
        co_await actions_.registerWithEmail(nameController->text().trimmed(),
                                            emailController->text().trimmed(), passwordController->text());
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
    if (!failure)
        leave();
    setState([this, &failure] {
        if (failure)
            errorMessage = failure;
        isLoading = false;
    });
}

QCoro::Task<void> RegisterScreenState::signInWithGoogle()
{
    setState([this] {
        isGoogleLoading = true;
        errorMessage.reset();
    });
    QPointer<RegisterScreenState> self(this);
    std::optional<QString> failure;
    try {
        co_await actions_.signInWithGoogle();
    } catch (...) {
        const AccountFailure error = AccountFailure::from(std::current_exception());
        failure = error.isAccountLocked() ? AccountFailure::kLockedMessage
                                          : QStringLiteral("Đăng nhập Google thất bại.");
    }
    if (!self)
        co_return;
    if (!failure)
        leave();
    setState([this, &failure] {
        if (failure)
            errorMessage = failure;
        isGoogleLoading = false;
    });
}

QString RegisterScreenState::getFirebaseErrorMessage(const QString& code)
{
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("Email này đã được sử dụng.");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("Mật khẩu quá yếu. Tối thiểu 6 ký tự.");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("Email không hợp lệ.");
    if (code == QLatin1String("operation-not-allowed"))
        return QStringLiteral("Phương thức đăng ký chưa được kích hoạt.");
    return QStringLiteral("Đã xảy ra lỗi (") + code + QStringLiteral("). Vui lòng thử lại.");
}

} // namespace velantis

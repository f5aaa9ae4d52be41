/*
 * Implements the registration page's state in the same pattern as the sign-in state. The
 * constructor builds the benefit pane and the form, hands both to buildPage and syncs once. On
 * submit, four fields are validated, and the confirmation is compared with the live password text.
 * E-mail registration and Google sign-in run through the base-class helpers, and on a reported
 * success they call leave, which pops this screen from its navigator. The back button and the
 * sign-in link call leave directly.
 */
#include "features/auth/register_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/auth/account_failure.h"
#include "features/auth/account_validators.h"
#include "features/auth/auth_error_text.h"
#include "features/auth/brand_pane.h"
#include "features/auth/error_box.h"
#include "features/auth/register_screen.h"
#include "ui/app_button.h"
#include "ui/form_parts.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"
#include "ui/navigator.h"

namespace velantis {
namespace {

// Same order as on the sign-in page (a code, then the locked state, then the generic message), but
// codes are looked up in the registration table.
QString registrationFailure(const std::exception_ptr& error)
{
    const AccountFailure failure = AccountFailure::from(error);
    if (failure.code)
        return RegisterScreenState::getFirebaseErrorMessage(*failure.code);
    return failure.isAccountLocked() ? AccountFailure::kLockedMessage : AccountFailure::kGenericMessage;
}

// Any Google failure that is not the locked state gets one fixed message. Codes and printed text
// are ignored here, unlike on the sign-in page.
QString googleFailure(const std::exception_ptr& error)
{
    return AccountFailure::from(error).isAccountLocked() ? AccountFailure::kLockedMessage
                                                         : QStringLiteral("Đăng nhập Google thất bại.");
}

} // namespace

RegisterScreenState::RegisterScreenState(RegisterScreen* screen, AccountActions actions)
    : AccountFormState(screen, std::move(actions))
{
    buildPage(buildBrandPane(), buildForm());
    sync();
}

QWidget* RegisterScreenState::buildBrandPane()
{
    auto* pane = new BrandPane(QStringLiteral("Tham gia\nVelantis"),
                               QStringLiteral("Tạo tài khoản miễn phí và nhận ngay\n50 xu để tạo video AI"));
    // Each benefit literal is converted with fromUtf8, giving one row per entry in the listed
    // order.
    for (const char* benefit : {"50 xu miễn phí khi đăng ký", "Tạo video Velantis",
                                "Thử đồ ảo trên người mẫu", "Lưu trữ đám mây an toàn"})
        pane->addRow(BrandPane::benefitRow(QString::fromUtf8(benefit)));
    return pane;
}

QWidget* RegisterScreenState::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    // The label is empty, so the painted arrow is the button's only content.
    auto* back = new AppButton(QString(), AppButton::Style::Text, header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setCompact(true);
    back->setHorizontalPadding(10);
    back->setCornerRadius(20);
    back->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kArrowBack, area, QColor::fromRgba(AppTheme::kText));
        },
        22);
    connect(back, &AppButton::clicked, this, &RegisterScreenState::leave);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(FormParts::title(QStringLiteral("Tạo tài khoản"), header));
    titles->addWidget(FormParts::subtitle(QStringLiteral("Nhập thông tin để bắt đầu"), header));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(back, 0, Qt::AlignTop);
    layout->addLayout(titles, 1);
    return header;
}

QWidget* RegisterScreenState::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("registerForm"));

    QWidget* header = buildHeader(form);
    AppButton* google = makeGoogleButton(form);
    nameField_ = new LabeledTextField(QStringLiteral("name"), QStringLiteral("Họ và tên"),
                                      QStringLiteral("Nguyễn Văn A"), Glyph::kPersonOutline,
                                      &AccountValidators::name, form);
    // The controllers are the fields' line edits, read directly when the form is submitted.
    nameController = nameField_->lineEdit();
    emailField_ = new LabeledTextField(QStringLiteral("email"), QStringLiteral("Email"),
                                       QStringLiteral("email@example.com"), Glyph::kMailOutline,
                                       &AccountValidators::email, form);
    emailField_->setInputHints(Qt::ImhEmailCharactersOnly);
    emailController = emailField_->lineEdit();
    passwordField_ = new LabeledTextField(QStringLiteral("password"), QStringLiteral("Mật khẩu"),
                                          QStringLiteral("Tối thiểu 6 ký tự"), Glyph::kLockOutline,
                                          &AccountValidators::newPassword, form);
    passwordController = passwordField_->lineEdit();
    // The confirmation is checked against the password as it reads when the form is submitted.
    confirmField_ = new LabeledTextField(
        QStringLiteral("confirm"), QStringLiteral("Xác nhận mật khẩu"), QStringLiteral("Nhập lại mật khẩu"),
        Glyph::kLockOutline,
        [password = passwordController](const QString& text) {
            return AccountValidators::confirmation(text, password->text());
        },
        form);
    confirmController = confirmField_->lineEdit();
    // Each field gets its own flag, obscurePassword or obscureConfirm, and sync applies each flag
    // only to its own field.
    addPasswordEye(passwordField_, obscurePassword);
    addPasswordEye(confirmField_, obscureConfirm);

    registerButton_ = FormParts::primaryButton(QStringLiteral("Tạo tài khoản"), form);
    registerButton_->setObjectName(QStringLiteral("registerButton"));
    const FormParts::LinkLine signInLine =
        FormParts::linkLine(QStringLiteral("Đã có tài khoản? "), QStringLiteral("Đăng nhập"), form);
    signInLine.link->setObjectName(QStringLiteral("signInLink"));

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addSpacing(16);
    layout->addWidget(google);
    layout->addSpacing(16);
    layout->addWidget(FormParts::divider(QStringLiteral("hoặc đăng ký bằng email"), form));
    layout->addSpacing(16);
    // Every field is followed by 10 pixels, the last one included, which forms the gap above the
    // error box.
    for (LabeledTextField* field : {nameField_, emailField_, passwordField_, confirmField_}) {
        layout->addWidget(field);
        layout->addSpacing(10);
    }
    layout->addWidget(makeErrorBox(form));
    layout->addSpacing(12);
    layout->addWidget(registerButton_);
    layout->addSpacing(10);
    layout->addWidget(signInLine.row);

    // The sign-in link and the back button share leave, so both just pop this page.
    connect(signInLine.link, &AppButton::clicked, this, &RegisterScreenState::leave);
    connect(registerButton_, &AppButton::clicked, this, [this] { registerWithEmail(); });
    FormParts::submitOnEnter({nameController, emailController, passwordController, confirmController}, this,
                             [this] { registerWithEmail(); });
    return form;
}

void RegisterScreenState::sync()
{
    AccountFormState::sync();
    // Only the register button reflects isLoading. Both password fields have their masking
    // reapplied on every sync.
    registerButton_->setBusy(isLoading);
    showObscured(passwordField_, obscurePassword);
    showObscured(confirmField_, obscureConfirm);
}

void RegisterScreenState::leave()
{
    // Without a navigator the call does nothing and the page stays.
    if (Navigator* navigator = Navigator::of(screen_))
        navigator->pop(screen_);
}

QCoro::Task<void> RegisterScreenState::registerWithEmail()
{
    // All four fields are validated before anything is read, and if any fails nothing is sent. The
    // name and e-mail are trimmed; the password is sent as typed.
    if (!validateAll({nameField_, emailField_, passwordField_, confirmField_}))
        co_return;
    const QString name = nameController->text().trimmed();
    const QString email = emailController->text().trimmed();
    const QString password = passwordController->text();
    const auto call = [this, name, email, password] {
        return actions_.registerWithEmail(name, email, password);
    };
    // leave runs only when runAction reports success. On failure the page stays, with the mapped
    // text in errorMessage.
    if (co_await runAction(isLoading, errorMessage, call, &registrationFailure))
        leave();
}

QCoro::Task<void> RegisterScreenState::signInWithGoogle()
{
    const auto call = [this] { return actions_.signInWithGoogle(); };
    // Unlike the sign-in page, a successful Google sign-in here also pops this page.
    if (co_await runGoogleSignIn(call, &googleFailure))
        leave();
}

QString RegisterScreenState::getFirebaseErrorMessage(const QString& code)
{
    // Only these four codes are known here. Any other code, wrong-password for instance, is left
    // to authErrorText with a table that does not list it.
    static constexpr AuthErrorEntry kRegistrationErrors[] = {
        {"email-already-in-use", "Email này đã được sử dụng."},
        {"weak-password", "Mật khẩu quá yếu. Tối thiểu 6 ký tự."},
        {"invalid-email", "Email không hợp lệ."},
        {"operation-not-allowed", "Phương thức đăng ký chưa được kích hoạt."},
    };
    return authErrorText(code, kRegistrationErrors);
}

} // namespace velantis

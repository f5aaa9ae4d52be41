/*
 * Implements the sign-in page's state. The constructor builds the brand pane and the form, passes
 * both to buildPage, and then calls sync once so the controls match the initial flags. Buttons,
 * the reset link and Enter in either field start coroutines. These validate, call AccountActions,
 * and turn failures into errorMessage through the two file-local mappers. A failure that carries a
 * code is looked up in the sign-in table. Otherwise it becomes the locked message, the generic one
 * or, for Google, text that includes the printed failure.
 */
#include "features/auth/login_screen_state.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "features/auth/account_failure.h"
#include "features/auth/account_validators.h"
#include "features/auth/auth_error_text.h"
#include "features/auth/brand_pane.h"
#include "features/auth/error_box.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "ui/app_button.h"
#include "ui/form_parts.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// A code takes precedence, then the locked state, else the generic message. Example: a failure
// coded wrong-password gets that table entry whatever isAccountLocked would say.
QString signInFailure(const std::exception_ptr& error)
{
    const AccountFailure failure = AccountFailure::from(error);
    if (failure.code)
        return LoginScreenState::getFirebaseErrorMessage(*failure.code);
    return failure.isAccountLocked() ? AccountFailure::kLockedMessage : AccountFailure::kGenericMessage;
}

QString googleFailure(const std::exception_ptr& error)
{
    const AccountFailure failure = AccountFailure::from(error);
    if (failure.code)
        return LoginScreenState::getFirebaseErrorMessage(*failure.code);
    if (failure.isAccountLocked())
        return AccountFailure::kLockedMessage;
    // Only failures with neither a code nor the locked state reach this point. Their printed text
    // is both logged and appended to the message the user sees.
    qDebug().noquote() << QStringLiteral("Google Sign-In catch: ") + failure.printed;
    return QStringLiteral("Đăng nhập Google thất bại: ") + failure.printed;
}

} // namespace

LoginScreenState::LoginScreenState(LoginScreen* screen, AccountActions actions)
    : AccountFormState(screen, std::move(actions))
{
    // buildForm sets emailField_, passwordField_ and signInButton_, and sync dereferences them, so
    // sync must run after it.
    buildPage(buildBrandPane(), buildForm());
    sync();
}

QWidget* LoginScreenState::buildBrandPane()
{
    auto* pane = new BrandPane(QStringLiteral("Velantis"),
                               QStringLiteral("Tạo video thời trang chuyên nghiệp\nbằng trí tuệ nhân tạo"));
    pane->addRow(BrandPane::featureRow(Glyph::kVideocam, QStringLiteral("Video AI Kling"),
                                       QStringLiteral("Tạo video thời trang tự động")));
    pane->addRow(BrandPane::featureRow(Glyph::kStyle, QStringLiteral("Try-on ảo"),
                                       QStringLiteral("Thử đồ trên người mẫu AI")));
    pane->addRow(BrandPane::featureRow(Glyph::kCloudUpload, QStringLiteral("Cloud lưu trữ"),
                                       QStringLiteral("Xuất & chia sẻ mọi nơi")));
    return pane;
}

QWidget* LoginScreenState::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("loginForm"));

    AppButton* google = makeGoogleButton(form);
    emailField_ = new LabeledTextField(QStringLiteral("email"), QStringLiteral("Email"),
                                       QStringLiteral("email@example.com"), Glyph::kMailOutline,
                                       &AccountValidators::email, form);
    emailField_->setInputHints(Qt::ImhEmailCharactersOnly);
    // emailController and passwordController are the fields' own line edits, so reading them gives
    // whatever is typed at that moment.
    emailController = emailField_->lineEdit();
    passwordField_ = new LabeledTextField(QStringLiteral("password"), QStringLiteral("Mật khẩu"),
                                          QStringLiteral("••••••••"), Glyph::kLockOutline,
                                          &AccountValidators::signInPassword, form);
    passwordController = passwordField_->lineEdit();
    // The same flag is passed to showObscured in sync, which keeps the field's masking in step
    // with it.
    addPasswordEye(passwordField_, obscurePassword);

    AppButton* forgot = FormParts::textLink(QStringLiteral("Quên mật khẩu?"), form);
    forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
    auto* forgotRow = new QHBoxLayout;
    forgotRow->setContentsMargins(0, 0, 0, 0);
    forgotRow->addStretch(1);
    forgotRow->addWidget(forgot);

    signInButton_ = FormParts::primaryButton(QStringLiteral("Đăng nhập"), form);
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    const FormParts::LinkLine registerLine =
        FormParts::linkLine(QStringLiteral("Chưa có tài khoản? "), QStringLiteral("Đăng ký ngay"), form);
    registerLine.link->setObjectName(QStringLiteral("registerLink"));

    // Because spacing is 0, each gap is the addSpacing before it; for example, 4 under the
    // password field and 12 above the error box.
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FormParts::title(QStringLiteral("Chào mừng trở lại"), form));
    layout->addSpacing(8);
    layout->addWidget(FormParts::subtitle(QStringLiteral("Đăng nhập để tiếp tục sáng tạo"), form));
    layout->addSpacing(24);
    layout->addWidget(google);
    layout->addSpacing(20);
    layout->addWidget(FormParts::divider(QStringLiteral("hoặc"), form));
    layout->addSpacing(20);
    layout->addWidget(emailField_);
    layout->addSpacing(14);
    layout->addWidget(passwordField_);
    layout->addSpacing(4);
    layout->addLayout(forgotRow);
    layout->addSpacing(12);
    layout->addWidget(makeErrorBox(form));
    layout->addSpacing(16);
    layout->addWidget(signInButton_);
    layout->addSpacing(14);
    layout->addWidget(registerLine.row);

    // The button and Enter in either field both start signInWithEmail. The returned task is not
    // kept.
    connect(signInButton_, &AppButton::clicked, this, [this] { signInWithEmail(); });
    connect(forgot, &AppButton::clicked, this, [this] { resetPassword(); });
    connect(registerLine.link, &AppButton::clicked, this, &LoginScreenState::openRegister);
    FormParts::submitOnEnter({emailController, passwordController}, this, [this] { signInWithEmail(); });
    return form;
}

void LoginScreenState::sync()
{
    AccountFormState::sync();
    // Only the e-mail sign-in button reflects isLoading; the Google button's busy state is not
    // touched here.
    signInButton_->setBusy(isLoading);
    showObscured(passwordField_, obscurePassword);
}

QCoro::Task<void> LoginScreenState::signInWithEmail()
{
    // Both fields are validated before anything is read, and one invalid field ends the attempt
    // with nothing sent.
    if (!validateAll({emailField_, passwordField_}))
        co_return;
    // The e-mail is trimmed, but the password is sent exactly as typed, spaces included.
    const QString email = emailController->text().trimmed();
    const QString password = passwordController->text();
    const auto call = [this, email, password] { return actions_.signInWithEmail(email, password); };
    // The lambda captures copies of the texts, so editing the fields while the call runs does not
    // change what is sent. runAction is handed the busy flag, the message, the deferred call and
    // the mapper.
    co_await runAction(isLoading, errorMessage, call, &signInFailure);
}

QCoro::Task<void> LoginScreenState::signInWithGoogle()
{
    const auto call = [this] { return actions_.signInWithGoogle(); };
    co_await runGoogleSignIn(call, &googleFailure);
}

QCoro::Task<void> LoginScreenState::resetPassword()
{
    const QString email = emailController->text().trimmed();
    // An empty or all-space e-mail only sets an error message. This check is separate from the
    // e-mail validator and does not mark the field.
    if (email.isEmpty()) {
        setState([this] { errorMessage = QStringLiteral("Vui lòng nhập email để đặt lại mật khẩu."); });
        co_return;
    }
    try {
        // A false result from whileShown ends the task with no snack bar and no message. Any
        // exception, whatever its cause, becomes one fixed message.
        if (!co_await whileShown(actions_.resetPassword(email)))
            co_return;
    } catch (...) {
        setState([this] { errorMessage = QStringLiteral("Không thể gửi email. Kiểm tra lại địa chỉ."); });
        co_return;
    }
    // On success a snack bar names the trimmed address, and errorMessage is left as it was.
    SnackBar::showSuccess(screen_, QStringLiteral("Đã gửi email đặt lại mật khẩu đến ") + email);
}

void LoginScreenState::openRegister()
{
    // Without a navigator above this screen, the link only logs a warning.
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
    static constexpr AuthErrorEntry kSignInErrors[] = {
        {"user-not-found", "Không tìm thấy tài khoản với email này."},
        {"wrong-password", "Mật khẩu không đúng."},
        {"invalid-email", "Email không hợp lệ."},
        {"user-disabled", "Tài khoản đã bị vô hiệu hóa."},
        {"too-many-requests", "Quá nhiều lần thử. Vui lòng thử lại sau."},
        {"invalid-credential", "Email hoặc mật khẩu không đúng."},
    };
    return authErrorText(code, kSignInErrors);
}

} // namespace velantis

/*
 * Drives a LoginScreen through FakeAccount actions by typing, clicking and pressing keys, then
 * checks field messages, the error box, the state flags and the recorded calls. Calls are settled
 * by index in the order they were made, so each test picks when and in what order sign-ins and
 * resets finish, including after the page is gone. type, click, find, fieldMessage, errorBoxText,
 * window and navigator come from ScreenFixture.
 */
#include <QAction>
#include <QVariantAnimation>

#include <stdexcept>

#include "features/auth/account_page.h"
#include "features/auth/error_box.h"
#include "features/auth/login_screen.h"
#include "features/auth/login_screen_state.h"
#include "features/auth/register_screen.h"
#include "features/screen_fixture.h"
#include "platform/app_exception.h"
#include "platform/auth_exception.h"
#include "support/log_capture.h"
#include "ui/labeled_text_field.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// The text shown for an AppException "ACCOUNT_LOCKED", from both the email and the Google sign-in.
const QString kLocked =
    QStringLiteral("🔒 Tài khoản của bạn đã bị khóa bởi quản trị viên. Vui lòng liên hệ hỗ trợ.");

class LoginScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        // The screen gets this fixture's account's actions, so every call it makes lands in
        // account.calls().
        screen = new LoginScreen(account.actions());
        showRoot(screen);
    }

    // Reaches the state through the screen, so it is valid only while the screen lives.
    LoginScreenState& state() const { return *screen->state(); }

    // A form that passes validation, so each call records one signInWithEmail.
    void submitValidForm()
    {
        type("email", "ada@example.org");
        type("password", "secret1");
        click("signInButton");
    }

    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, EmailValidatorMatchesTheWholeAddress)
{
    struct Case {
        const char* email;
        const char* message; // "" when valid
    };
    // Letters, digits, dots, hyphens and underscores pass. A plus sign, surrounding spaces, a one-
    // or five-letter ending, a domain without a dot and non-ASCII letters are refused.
    const Case cases[] = {
        {"ada@example.org", ""},
        {"first.last@example.org", ""},
        {"first-last@my-shop.vn", ""},
        {"first_last@example.info", ""},
        {"a.b-c_d@mail.example.com", ""},
        {"user+tag@example.org", "Email không hợp lệ"},
        {"ada@example.org ", "Email không hợp lệ"},
        {" ada@example.org", "Email không hợp lệ"},
        {"ada@example.c", "Email không hợp lệ"},
        {"ada@example.abcde", "Email không hợp lệ"},
        {"ada@localhost", "Email không hợp lệ"},
        {"ada.example.org", "Email không hợp lệ"},
        {"nguyễn@example.org", "Email không hợp lệ"},
        {"", "Vui lòng nhập email"},
    };
    type("password", "secret1");
    for (const Case& c : cases) {
        const QString email = QString::fromUtf8(c.email);
        const qsizetype callsBefore = account.calls().size();
        // The field is cleared so each case starts empty. The empty case skips typing and submits
        // the empty field.
        find<QLineEdit>("emailInput")->clear();
        if (!email.isEmpty())
            type("email", email);
        click("signInButton");
        EXPECT_EQ(fieldMessage("email"), QString::fromUtf8(c.message)) << c.email;
        const bool sent = account.calls().size() > callsBefore;
        // A call is made exactly when the case expects no message.
        EXPECT_EQ(sent, *c.message == '\0') << c.email << ": sent only when valid";
        if (sent) {
            EXPECT_EQ(account.calls().last().arguments.first(), email);
            // Settling the new call ends the busy state; a busy sign-in button ignores the next
            // click.
            account.succeed(int(account.calls().size()) - 1);
        }
    }
    EXPECT_FALSE(state().isLoading);
}

TEST_F(LoginScreenTest, BothFieldsEmptyShowBothMessagesAndCallNothing)
{
    click("signInButton");
    EXPECT_EQ(fieldMessage("email"), QStringLiteral("Vui lòng nhập email"));
    EXPECT_EQ(fieldMessage("password"), QStringLiteral("Vui lòng nhập mật khẩu"));
    EXPECT_TRUE(account.calls().isEmpty());
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(errorBoxText(), QString());

    // Messages change only on the next submit, and then go.
    type("email", "ada@example.org");
    EXPECT_EQ(fieldMessage("email"), QStringLiteral("Vui lòng nhập email"));
    // A password of spaces around one letter counts as filled and is passed without trimming.
    type("password", "  x ");
    click("signInButton");
    EXPECT_EQ(fieldMessage("email"), QString());
    EXPECT_EQ(fieldMessage("password"), QString());
    ASSERT_EQ(account.operations(), QStringList{"signInWithEmail"});
    EXPECT_EQ(account.calls()[0].arguments, (QStringList{"ada@example.org", "  x "}))
        << "the password goes exactly as typed";
}

TEST_F(LoginScreenTest, SignInFailuresShowTheirTexts)
{
    struct Case {
        std::function<void(test::FakeAccount&, int)> fail;
        const char* shown;
    };
    // Builds a case that fails the given call with an AuthException carrying code c.
    auto code = [](const char* c) {
        return [c](test::FakeAccount& fake, int i) { fake.fail(i, AuthException(c, "refused")); };
    };
    // Codes without their own text fall back to a generic message that shows the code in
    // parentheses, as network-request-failed and email-already-in-use do.
    const Case cases[] = {
        {code("user-not-found"), "Không tìm thấy tài khoản với email này."},
        {code("wrong-password"), "Mật khẩu không đúng."},
        {code("invalid-email"), "Email không hợp lệ."},
        {code("user-disabled"), "Tài khoản đã bị vô hiệu hóa."},
        {code("too-many-requests"), "Quá nhiều lần thử. Vui lòng thử lại sau."},
        {code("invalid-credential"), "Email hoặc mật khẩu không đúng."},
        {code("network-request-failed"), "Đã xảy ra lỗi (network-request-failed). Vui lòng thử lại."},
        {code("network-module-missing"),
         "Thiếu thành phần mạng của Velantis (net.so). Vui lòng cài đặt lại."},
        {code("email-already-in-use"), "Đã xảy ra lỗi (email-already-in-use). Vui lòng thử lại."},
        {[](test::FakeAccount& f, int i) { f.fail(i, AppException("ACCOUNT_LOCKED")); }, ""},
        {[](test::FakeAccount& f, int i) { f.fail(i, AppException("boom")); },
         "Đã xảy ra lỗi. Vui lòng thử lại."},
        {[](test::FakeAccount& f, int i) { f.fail(i, std::runtime_error("x")); },
         "Đã xảy ra lỗi. Vui lòng thử lại."},
    };
    for (const Case& c : cases) {
        submitValidForm();
        // An empty expected text stands for the locked message.
        const QString expected = *c.shown ? QString::fromUtf8(c.shown) : kLocked;
        EXPECT_TRUE(state().isLoading);
        EXPECT_EQ(errorBoxText(), QString()) << "a sign-in clears the message when it starts";
        // The case fails the call just made, the last one recorded.
        c.fail(account, int(account.calls().size()) - 1);
        EXPECT_EQ(errorBoxText(), expected);
        EXPECT_EQ(state().errorMessage, expected);
        EXPECT_FALSE(state().isLoading);
        // A failure keeps the typed email.
        EXPECT_EQ(find<QLineEdit>("emailInput")->text(), QStringLiteral("ada@example.org"));
    }
    // Called directly, an empty code still gives the generic text, with empty parentheses.
    EXPECT_EQ(LoginScreenState::getFirebaseErrorMessage(""),
              QStringLiteral("Đã xảy ra lỗi (). Vui lòng thử lại."));
}

TEST_F(LoginScreenTest, GoogleFailuresShowTheirTextsWithoutValidatingTheForm)
{
    // The log capture records the screen's log lines so the Google failure line can be found
    // afterwards.
    test::LogCapture log;
    struct Case {
        std::function<void(test::FakeAccount&, int)> fail;
        QString shown;
    };
    // An AuthException maps as for email sign-in and ACCOUNT_LOCKED maps to the locked text. Any
    // other AppException's message is shown after a Google-specific prefix.
    const Case cases[] = {
        {[](test::FakeAccount& f, int i) { f.fail(i, AuthException("user-disabled", "x")); },
         QStringLiteral("Tài khoản đã bị vô hiệu hóa.")},
        {[](test::FakeAccount& f, int i) { f.fail(i, AppException("ACCOUNT_LOCKED")); }, kLocked},
        {[](test::FakeAccount& f, int i) { f.fail(i, AppException("Không thể mở trình duyệt.")); },
         QStringLiteral("Đăng nhập Google thất bại: Exception: Không thể mở trình duyệt.")},
    };
    for (const Case& c : cases) {
        click("googleButton");
        EXPECT_TRUE(state().isGoogleLoading);
        c.fail(account, int(account.calls().size()) - 1);
        EXPECT_EQ(errorBoxText(), c.shown);
        EXPECT_FALSE(state().isGoogleLoading);
    }
    // A Google sign-in never runs the field validators.
    EXPECT_EQ(fieldMessage("email"), QString()) << "no validation for the Google sign-in";
    EXPECT_EQ(account.operations(), QStringList(3, "signInWithGoogle"));
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Google Sign-In catch: Exception: Không thể mở trình duyệt.")))
        << log.messages().join('\n').toStdString();
}

TEST_F(LoginScreenTest, ResetNeedsOnlyANonBlankAddress)
{
    // An email made only of spaces counts as blank for the reset.
    type("email", "   ");
    click("forgotPasswordButton");
    EXPECT_EQ(errorBoxText(), QStringLiteral("Vui lòng nhập email để đặt lại mật khẩu."));
    EXPECT_EQ(fieldMessage("email"), QString()) << "no validator messages";
    EXPECT_TRUE(account.calls().isEmpty());

    // A malformed address still goes out, trimmed: only the back end can refuse it.
    type("email", " not-an-address ");
    click("forgotPasswordButton");
    // The address goes out trimmed: " not-an-address " becomes "not-an-address".
    ASSERT_EQ(account.operations(), QStringList{"resetPassword"});
    EXPECT_EQ(account.calls()[0].arguments, QStringList{"not-an-address"});
    // invalid-email from the reset has its own text, unlike the sign-in's.
    account.fail(0, AuthException("invalid-email", "x"));
    EXPECT_EQ(errorBoxText(), QStringLiteral("Không thể gửi email. Kiểm tra lại địa chỉ."));

    // Success: a green snack bar; the earlier message stays.
    type("email", "ada@example.org");
    // Two clicks make two resetPassword calls, 1 and 2, so a pending reset does not block another.
    // Only call 1 is settled here.
    click("forgotPasswordButton");
    click("forgotPasswordButton");
    account.succeed(1);
    SnackBar* snack = SnackBar::current(&window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Success);
    EXPECT_EQ(snack->text(), QStringLiteral("Đã gửi email đặt lại mật khẩu đến ada@example.org"));
    EXPECT_EQ(errorBoxText(), QStringLiteral("Không thể gửi email. Kiểm tra lại địa chỉ."));

    // A sign-in that fails afterwards replaces the message with its own.
    type("password", "secret1");
    // The sign-in is call 3, after the three resets.
    click("signInButton");
    account.fail(3, AuthException("wrong-password", "x"));
    EXPECT_EQ(errorBoxText(), QStringLiteral("Mật khẩu không đúng."));
    // Call 2 is settled last, with no check after it.
    account.succeed(2);
}

TEST_F(LoginScreenTest, TheTwoSignInsNeverLockEachOther)
{
    submitValidForm();
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(find<AppButton>("signInButton")->isBusy());
    // The email sign-in is busy yet stays enabled, while the Google button is unaffected.
    EXPECT_TRUE(find<AppButton>("signInButton")->isEnabled()) << "busy, yet enabled: the focus stays on it";
    EXPECT_FALSE(find<AppButton>("googleButton")->isBusy());

    click("googleButton");
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(state().isGoogleLoading);
    EXPECT_EQ(find<AppButton>("googleButton")->text(), QStringLiteral("Hủy"));
    EXPECT_TRUE(find<AppButton>("forgotPasswordButton")->isEnabled());
    EXPECT_TRUE(find<AppButton>("registerLink")->isEnabled());

    // A busy button does not react.
    click("signInButton");
    EXPECT_EQ(account.operations(), (QStringList{"signInWithEmail", "signInWithGoogle"}));

    // Call 1, the Google sign-in, fails with the lock. The email sign-in, call 0, stays loading
    // until it succeeds.
    account.fail(1, AppException("ACCOUNT_LOCKED"));
    EXPECT_FALSE(state().isGoogleLoading);
    EXPECT_TRUE(state().isLoading);
    EXPECT_EQ(errorBoxText(), kLocked);
    account.succeed(0);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(errorBoxText(), kLocked) << "a success does not clear what a failure set";
}

// A Google sign-in waits for the browser, possibly for ever where none comes up: its button offers
// "Hủy" meanwhile, which ends the attempt without an error message.
TEST_F(LoginScreenTest, AWaitingGoogleSignInCanBeCancelledFromItsButton)
{
    auto* google = find<AppButton>("googleButton");
    EXPECT_EQ(google->text(), QStringLiteral("Tiếp tục với Google"));
    click("googleButton");
    ASSERT_TRUE(state().isGoogleLoading);
    EXPECT_EQ(google->text(), QStringLiteral("Hủy"));
    EXPECT_FALSE(google->isBusy()) << "it still takes a press";

    click("googleButton");
    EXPECT_EQ(account.operations(), (QStringList{"signInWithGoogle", "cancelGoogleSignIn"}));
    // The fake fails the waiting sign-in when cancelled, yet no error message appears.
    EXPECT_FALSE(state().isGoogleLoading);
    EXPECT_EQ(state().errorMessage, std::nullopt);
    EXPECT_FALSE(find<ErrorBox>("errorBox")->isVisible());
    EXPECT_EQ(google->text(), QStringLiteral("Tiếp tục với Google"));

    // The next press starts a new sign-in, whose failure shows as usual.
    click("googleButton");
    EXPECT_EQ(account.operations().count("signInWithGoogle"), 2);
    // Call 2 is the new Google sign-in, after the first sign-in and its cancel.
    account.fail(2, AppException("Không thể mở trình duyệt."));
    EXPECT_EQ(errorBoxText(),
              QStringLiteral("Đăng nhập Google thất bại: Exception: Không thể mở trình duyệt."));
}

TEST_F(LoginScreenTest, AResultAfterThePageIsGoneChangesNothing)
{
    submitValidForm();
    click("googleButton");
    // The screen is deleted while call 0 (email) and call 1 (Google) are still pending. Settling
    // them afterwards must change nothing; SUCCEED only marks that no crash happened.
    delete screen;
    account.fail(0, AuthException("wrong-password", "x"));
    account.succeed(1);
    SUCCEED();
}

TEST_F(LoginScreenTest, WideOnlyAboveNineHundredPixels)
{
    // 900 and 901 straddle the boundary. Wide means strictly more than 900, so 900 is narrow. The
    // last 900 follows 600 to check a narrow width again after a resize.
    for (const int width : {900, 901, 1280, 600, 900}) {
        window.resize(width, 800);
        QCoreApplication::processEvents();
        const bool wide = width > 900;
        EXPECT_EQ(state().page()->isWide(), wide) << width;
        EXPECT_EQ(find<QWidget>("brandPane")->isVisibleTo(&window), wide) << width;
        EXPECT_TRUE(find<QWidget>("loginForm")->isVisibleTo(&window));
        const int cardWidth = state().page()->card()->width();
        // The card is capped at 1000 pixels when wide and at 420 when narrow.
        EXPECT_LE(cardWidth, wide ? 1000 : 420) << width;
    }
}

TEST_F(LoginScreenTest, EntryAnimationFadesAndSlidesUpOnce)
{
    // A fresh screen whose animation starts on construction. It is never shown and is deleted at
    // the end of the test.
    auto* fresh = new LoginScreen(account.actions());
    LoginScreenState& s = *fresh->state();
    EXPECT_EQ(s.animController->duration(), 900);
    EXPECT_EQ(s.animController->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(s.fadeAnim(), 0.0);
    EXPECT_DOUBLE_EQ(s.slideAnim().y(), 0.15);
    // At half of the 900 ms run, fade is past 0.5 and the slide has covered more than half of its
    // 0.15.
    s.animController->setCurrentTime(450);
    EXPECT_GT(s.fadeAnim(), 0.5);
    EXPECT_GT(s.slideAnim().y(), 0.0);
    EXPECT_LT(s.slideAnim().y(), 0.15 / 2) << "ease-out-cubic covers most of the way by half time";
    s.animController->setCurrentTime(900);
    EXPECT_DOUBLE_EQ(s.fadeAnim(), 1.0);
    EXPECT_DOUBLE_EQ(s.slideAnim().y(), 0.0);
    EXPECT_EQ(s.animController->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(s.animController->loopCount(), 1);
    delete fresh;
}

TEST_F(LoginScreenTest, TheEyeShowsAndHidesThePassword)
{
    auto* field = find<LabeledTextField>("passwordField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(state().obscurePassword);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    QAction* eye = field->trailingAction();
    ASSERT_NE(eye, nullptr);
    eye->trigger();
    EXPECT_FALSE(state().obscurePassword);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Normal);
    field->trailingAction()->trigger();
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, EnterInAFieldOrOnAFocusedButtonActsLikeAClick)
{
    struct Case {
        const char* target;
        Qt::Key key;
        // The operation expected to be recorded for an Enter or Return key press on the target.
        const char* operation;
    };
    const Case cases[] = {
        {"emailInput", Qt::Key_Return, "signInWithEmail"},
        {"passwordInput", Qt::Key_Enter, "signInWithEmail"},
        {"signInButton", Qt::Key_Return, "signInWithEmail"},
        {"googleButton", Qt::Key_Enter, "signInWithGoogle"},
        {"forgotPasswordButton", Qt::Key_Return, "resetPassword"},
    };
    type("email", "ada@example.org");
    type("password", "secret1");
    for (const Case& c : cases) {
        QWidget* target = find<QWidget>(c.target);
        ASSERT_NE(target, nullptr) << c.target;
        // Each target gets tab focus before its key press, so the key event reaches it as it would
        // from the keyboard.
        target->setFocus(Qt::TabFocusReason);
        const qsizetype before = account.calls().size();
        QTest::keyClick(target, c.key);
        ASSERT_EQ(account.calls().size(), before + 1) << c.target;
        EXPECT_EQ(account.operations().last(), QString::fromLatin1(c.operation)) << c.target;
        // A second Google press cancels the attempt. A second press on an email sign-in target
        // records nothing while busy. resetPassword gets no second press.
        if (QString::fromLatin1(c.operation) == QLatin1String("signInWithGoogle")) {
            QTest::keyClick(target, c.key);
            EXPECT_EQ(account.operations().last(), QStringLiteral("cancelGoogleSignIn"))
                << "its second press cancels";
            EXPECT_FALSE(state().isGoogleLoading);
        } else if (QString::fromLatin1(c.operation) != QLatin1String("resetPassword")) {
            QTest::keyClick(target, c.key);
            EXPECT_EQ(account.calls().size(), before + 1) << c.target << ": nothing new while busy";
        }
        // Settles the call this case made, so the next case is not blocked by a busy sign-in.
        account.succeed(int(before));
    }
    const qsizetype made = account.calls().size();

    // An invalid form shows its messages instead.
    find<QLineEdit>("passwordInput")->clear();
    QTest::keyClick(find<QLineEdit>("emailInput"), Qt::Key_Return);
    EXPECT_EQ(fieldMessage("password"), QStringLiteral("Vui lòng nhập mật khẩu"));
    EXPECT_EQ(account.calls().size(), made);
}

TEST_F(LoginScreenTest, TheRegistrationLinkPushesTheRegistrationPage)
{
    click("registerLink");
    // The link pushes exactly one page, a RegisterScreen, and hides the login screen.
    ASSERT_EQ(navigator->depth(), 1);
    EXPECT_NE(qobject_cast<RegisterScreen*>(navigator->top()), nullptr);
    EXPECT_FALSE(screen->isVisible());
}

} // namespace
} // namespace velantis

/*
 * Drives the registration page through the shared screen fixture. Each test reaches the page from
 * the sign-in page's link, acts on widgets by object name and then checks the field messages, the
 * error box, the page state's busy flags and the navigator's stack. Requests to the fake account
 * stay pending until a test ends them with succeed or fail by call index, which is how the tests
 * see the busy states in between. Call indices come from the fake's recorded calls, so each test
 * relies on the order in which its clicks start requests.
 */
#include <QPointer>

#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "features/auth/register_screen_state.h"
#include "features/screen_fixture.h"
#include "platform/app_exception.h"
#include "platform/auth_exception.h"
#include "ui/labeled_text_field.h"

namespace velantis {
namespace {

// Expected error-box text for an ACCOUNT_LOCKED failure, shared by the email and Google cases
// because both show it unchanged.
const QString kLocked =
    QStringLiteral("🔒 Tài khoản của bạn đã bị khóa bởi quản trị viên. Vui lòng liên hệ hỗ trợ.");

// The registration page as a user reaches it: pushed by the sign-in page's link.
class RegisterScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        // The sign-in page is the navigator's root, so it stays alive and comes back on top
        // whenever the registration page leaves; tests compare the top against this pointer.
        login = new LoginScreen(account.actions());
        showRoot(login);
        click("registerLink");
        // The link pushes a RegisterScreen; if the cast fails, the ASSERT stops SetUp and the test
        // body does not run.
        page = qobject_cast<RegisterScreen*>(navigator->top());
        ASSERT_NE(page, nullptr);
    }

    // Dereferences without a check, so it is valid only while the page is alive, before any
    // deferred delete has run.
    RegisterScreenState& state() const { return *page->state(); }

    // Sets all four fields in one call; an empty text leaves its field cleared without any key
    // presses.
    void fill(const QString& name, const QString& email, const QString& password, const QString& confirm)
    {
        for (const auto& [input, text] : {std::pair{"name", name}, std::pair{"email", email},
                                          std::pair{"password", password}, std::pair{"confirm", confirm}}) {
            // Clears first so that a value left by an earlier case does not carry over when the
            // new value is empty.
            find<QLineEdit>(QString::fromLatin1(input) + "Input")->clear();
            if (!text.isEmpty())
                type(QString::fromLatin1(input), text);
        }
    }

    LoginScreen* login = nullptr;
    // QPointer lets a test tell when the page has been deleted after it removed itself.
    QPointer<RegisterScreen> page;
};

TEST_F(RegisterScreenTest, FieldRulesOnSubmit)
{
    // One submit: the four inputs, then the message expected under each field in that order, where
    // an empty string means no message shows.
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        const char* confirm;
        QStringList messages; // name, email, password, confirm
    };
    // A null QString, equal to the empty string that fieldMessage returns when no label is
    // visible.
    const QString ok;
    // Case by case: an all-empty form flags three fields but not confirm; a blanks-only name
    // counts as empty; the plus-sign address is refused and five characters are one short of six;
    // a trailing space makes confirm differ; six spaces pass as a password, so the password is not
    // trimmed for checking.
    const Case cases[] = {
        {"", "", "", "", {"Vui lòng nhập họ tên", "Vui lòng nhập email", "Vui lòng nhập mật khẩu", ok}},
        {"   ", "ada@example.org", "secret", "secret", {"Vui lòng nhập họ tên", ok, ok, ok}},
        {"Ada",
         "ada+1@example.org",
         "12345",
         "12345",
         {ok, "Email không hợp lệ", "Mật khẩu tối thiểu 6 ký tự", ok}},
        {"Ada", "ada@example.org", "secret", "secret ", {ok, ok, ok, "Mật khẩu không khớp"}},
        {"Ada", "ada@example.org", "      ", "      ", {ok, ok, ok, ok}},
        {"Ada", "ada@example.org", "123456", "123456", {ok, ok, ok, ok}},
    };
    for (const Case& c : cases) {
        fill(QString::fromUtf8(c.name), c.email, c.password, c.confirm);
        // Counts the calls before the click; a valid form must add exactly one call and an invalid
        // one none.
        const qsizetype before = account.calls().size();
        click("registerButton");
        const QStringList shown{fieldMessage("name"), fieldMessage("email"), fieldMessage("password"),
                                fieldMessage("confirm")};
        EXPECT_EQ(shown, c.messages) << c.name << "|" << c.email << "|" << c.password << "|" << c.confirm;
        const bool valid =
            std::all_of(c.messages.begin(), c.messages.end(), [](const QString& m) { return m.isEmpty(); });
        EXPECT_EQ(account.calls().size() > before, valid);
        if (valid) {
            // Ends the request just started (the newest call, at size minus one) so the next case
            // starts idle, and checks that a refusal clears the loading flag.
            account.fail(int(account.calls().size()) - 1, AuthException("email-already-in-use", "x"));
            EXPECT_FALSE(state().isLoading);
        }
    }
}

TEST_F(RegisterScreenTest, RegistersTrimmedAndLeavesOnSuccess)
{
    // The name has spaces at both ends and reaches the call trimmed; the password keeps its outer
    // spaces, as the expected arguments show.
    fill(QStringLiteral("  Nguyễn Văn A "), "ada@example.org", " pass word ", " pass word ");
    click("registerButton");
    ASSERT_EQ(account.operations(), QStringList{"registerWithEmail"});
    EXPECT_EQ(account.calls()[0].arguments,
              (QStringList{QStringLiteral("Nguyễn Văn A"), "ada@example.org", " pass word "}));
    // The call is still pending, so the state and the button show busy until succeed runs.
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(find<AppButton>("registerButton")->isBusy());
    account.succeed(0);
    // On success the registration page pops itself, leaving the sign-in root on top at depth 0.
    EXPECT_EQ(navigator->top(), login) << "the page removes itself";
    EXPECT_EQ(navigator->depth(), 0);
}

TEST_F(RegisterScreenTest, FailuresShowTheirTexts)
{
    // google picks which button starts the call, fail ends that call with a chosen exception, and
    // shown is the expected error-box text.
    struct Case {
        bool google;
        std::function<void(test::FakeAccount&, int)> fail;
        QString shown;
    };
    // Builds a failure with the given auth code; a code with no text of its own shows a generic
    // text quoting the code, as the wrong-password case expects.
    auto code = [](const char* c) {
        return [c](test::FakeAccount& fake, int i) { fake.fail(i, AuthException(c, "refused")); };
    };
    const Case cases[] = {
        {false, code("email-already-in-use"), QStringLiteral("Email này đã được sử dụng.")},
        {false, code("weak-password"), QStringLiteral("Mật khẩu quá yếu. Tối thiểu 6 ký tự.")},
        {false, code("invalid-email"), QStringLiteral("Email không hợp lệ.")},
        {false, code("operation-not-allowed"), QStringLiteral("Phương thức đăng ký chưa được kích hoạt.")},
        {false, code("wrong-password"), QStringLiteral("Đã xảy ra lỗi (wrong-password). Vui lòng thử lại.")},
        {false, code("network-module-missing"),
         QStringLiteral("Thiếu thành phần mạng của Velantis (net.so). Vui lòng cài đặt lại.")},
        {false, [](test::FakeAccount& f, int i) { f.fail(i, AppException("ACCOUNT_LOCKED")); }, kLocked},
        {false, [](test::FakeAccount& f, int i) { f.fail(i, AppException("offline")); },
         QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.")},
        // The Google sign-in here maps no codes.
        {true, code("user-disabled"), QStringLiteral("Đăng nhập Google thất bại.")},
        {true, [](test::FakeAccount& f, int i) { f.fail(i, AppException("Không thể mở trình duyệt.")); },
         QStringLiteral("Đăng nhập Google thất bại.")},
        {true, [](test::FakeAccount& f, int i) { f.fail(i, AppException("ACCOUNT_LOCKED")); }, kLocked},
    };
    // Filled once: a failure keeps the page and its fields, so every case resubmits the same valid
    // form.
    fill("Ada", "ada@example.org", "secret", "secret");
    for (const Case& c : cases) {
        click(c.google ? "googleButton" : "registerButton");
        // Ends the call the click just started, which is always the last one recorded.
        c.fail(account, int(account.calls().size()) - 1);
        EXPECT_EQ(errorBoxText(), c.shown);
        EXPECT_FALSE(state().isLoading);
        EXPECT_FALSE(state().isGoogleLoading);
        // page.data() is the widget pushed in SetUp; a failure must not pop it.
        EXPECT_EQ(navigator->top(), page.data()) << "a failure keeps the page";
        EXPECT_EQ(find<QLineEdit>("nameInput")->text(), QStringLiteral("Ada"));
    }
}

TEST_F(RegisterScreenTest, BothBusyFlagsAtOnceAndGoogleSuccessLeaves)
{
    fill("Ada", "ada@example.org", "secret", "secret");
    // Both requests are pending together: call 0 is the email registration and call 1 the Google
    // sign-in.
    click("registerButton");
    click("googleButton");
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(state().isGoogleLoading);
    EXPECT_TRUE(find<AppButton>("registerButton")->isBusy());
    // While Google sign-in runs, its button reads Hủy instead of turning busy.
    EXPECT_EQ(find<AppButton>("googleButton")->text(), QStringLiteral("Hủy"));
    // Failing the email call clears only isLoading; the Google flag stays set until its own call
    // ends.
    account.fail(0, AuthException("email-already-in-use", "x"));
    EXPECT_FALSE(state().isLoading);
    EXPECT_TRUE(state().isGoogleLoading);
    // Google success pops the page just as email success does.
    account.succeed(1);
    EXPECT_EQ(navigator->top(), login);
}

TEST_F(RegisterScreenTest, BackAndSignInLinkLeaveEvenWhileARegistrationRuns)
{
    fill("Ada", "ada@example.org", "secret", "secret");
    click("registerButton");
    // Back leaves even though the registration call is still pending.
    click("backButton");
    EXPECT_EQ(navigator->top(), login);
    // The call completes after the page has left, and nothing is pushed or popped.
    account.fail(0, AuthException("email-already-in-use", "x"));
    EXPECT_EQ(navigator->top(), login) << "the late result changes nothing";
    // Runs deferred deletes so that the popped page, queued for deletion, is destroyed and the
    // QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());

    // Pushes a fresh page, and page now tracks that one.
    click("registerLink");
    page = qobject_cast<RegisterScreen*>(navigator->top());
    ASSERT_NE(page, nullptr);
    click("signInLink");
    EXPECT_EQ(navigator->top(), login);
}

TEST_F(RegisterScreenTest, EnterInAnyFieldRegisters)
{
    // For each field in turn: Return on an empty form only shows messages, and Enter on a valid
    // form starts one registration, so both keys submit.
    for (const char* input : {"nameInput", "emailInput", "passwordInput", "confirmInput"}) {
        const qsizetype before = account.calls().size();
        // Before is both the count to compare against and the index of the call this round starts.
        fill("", "", "", "");
        QTest::keyClick(find<QLineEdit>(QString::fromLatin1(input)), Qt::Key_Return);
        EXPECT_EQ(fieldMessage("name"), QStringLiteral("Vui lòng nhập họ tên")) << input;
        EXPECT_EQ(account.calls().size(), before) << input;

        fill("Ada", "ada@example.org", "secret1", "secret1");
        QTest::keyClick(find<QLineEdit>(QString::fromLatin1(input)), Qt::Key_Enter);
        ASSERT_EQ(account.calls().size(), before + 1) << input;
        EXPECT_EQ(account.operations().last(), QStringLiteral("registerWithEmail"));
        EXPECT_TRUE(state().isLoading);
        // Ending the call resets the page for the next field and shows that the error box follows
        // this call.
        account.fail(int(before), AuthException("email-already-in-use", "x"));
        EXPECT_EQ(errorBoxText(), QStringLiteral("Email này đã được sử dụng.")) << input;
    }
}

TEST_F(RegisterScreenTest, EachPasswordFieldHasItsOwnEye)
{
    auto* password = find<LabeledTextField>("passwordField");
    auto* confirm = find<LabeledTextField>("confirmField");
    // Toggles only the first field's eye; the second field's flag and echo mode stay obscured.
    password->trailingAction()->trigger();
    EXPECT_FALSE(state().obscurePassword);
    EXPECT_TRUE(state().obscureConfirm);
    EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirm->lineEdit()->echoMode(), QLineEdit::Password);
    confirm->trailingAction()->trigger();
    EXPECT_EQ(confirm->lineEdit()->echoMode(), QLineEdit::Normal);
}

} // namespace
} // namespace velantis

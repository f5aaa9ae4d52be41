// The settings screen's account dialogs with the real services against the sandbox: the name and
// voucher sent trimmed, password rules and failure codes, a refused voucher, both deletion paths and
// what a deletion leaves behind.
#include <QFile>
#include <QJsonObject>
#include <QLabel>

#include "core/account/credit_service.h"
#include "features/settings/account_form_dialog.h"
#include "features/settings/settings_fixture.h"
#include "platform/auth_client.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/voucher_outcome_print.h"
#include "support/wait_bound.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/identity_service.h"

namespace velantis::test {
namespace {

// Treated by these tests as the signed-in account's password: confirming with it passes
// re-authentication.
constexpr const char* kPassword = "secret-pw-1";

// Mixes the sandbox with the driver instead of SettingsFixture, so the screen runs on the real
// services and not on fakes.
class SettingsSandbox : public SandboxFixture, public SettingsDriver {
protected:
    void SetUp() override
    {
        // Stops SetUp if the sandbox couldn't start, so no screen is built against it.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        applyTheme(*qApp, AppTheme::lightTheme());
        // Credit state is process-wide like settings and the voucher test reads it, so both are
        // reset before and after every test.
        CreditService::instance().resetForTest();
        SettingsService::instance().reset();
    }
    void TearDown() override
    {
        delete window;
        qApp->setStyleSheet(QString());
        CreditService::instance().resetForTest();
        SettingsService::instance().reset();
    }

    void open()
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // product() wires the screen to the real account, credit and settings services, which talk
        // to the sandbox.
        screen = new SettingsScreen(SettingsServices::product(), window);
        layout->addWidget(screen);
        window->resize(1040, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        settle();
    }

    // Waits for the snack bar that reports the request's outcome.
    QString outcome()
    {
        // EXPECT, not ASSERT, because this method returns a value; on timeout the text is empty
        // and the caller's comparison fails on it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
        const QString text = snackText();
        // Dismissing the bar makes the next outcome() wait for a new message instead of reading
        // this one again.
        if (SnackBar* bar = SnackBar::current(window))
            bar->dismiss();
        settle();
        return text;
    }

    void confirmPassword(const QString& current, const QString& next)
    {
        // The password dialog must already be open; a failed change leaves it open, so the same
        // dialog serves every attempt.
        auto* passwordDialog = dialog("changePasswordDialog");
        ASSERT_NE(passwordDialog, nullptr);
        type(passwordDialog, "currentPassword", current);
        type(passwordDialog, "newPassword", next);
        press(passwordDialog, "confirmButton");
    }

    void deleteWithPassword(const QString& password)
    {
        clickRow("deleteAccountRow");
        press(dialog("deleteAccountDialog"), "confirmButton");
        QWidget* confirm = dialog("deletePasswordDialog");
        ASSERT_NE(confirm, nullptr);
        // With an empty password nothing is typed, and confirm is pressed on the empty field.
        if (!password.isEmpty())
            type(confirm, "deletePassword", password);
        press(confirm, "confirmButton");
    }

    sandbox::IdentityService& identity() { return session.identity(); }
    TempRoot root;
};

TEST_F(SettingsSandbox, NameIsTrimmedOnTheAccountAndTheVerificationMailGoes)
{
    // The name is typed with spaces on both sides; the account, the closed dialog and the profile
    // label must all carry it trimmed.
    const QString uid = session.signIn();
    open();
    QTest::mouseClick(find("editNameButton"), Qt::LeftButton);
    settle();
    type(dialog("displayNameDialog"), "displayName", "  Ada Lovelace  ");
    press(dialog("displayNameDialog"), "confirmButton");
    EXPECT_EQ(outcome(), "Đã cập nhật tên thành \"Ada Lovelace\" ✓");
    EXPECT_EQ(identity().user(uid)->displayName, "Ada Lovelace");
    EXPECT_EQ(dialog("displayNameDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("profileName")->text(), "Ada Lovelace");

    clickRow("verifyEmailRow");
    EXPECT_EQ(outcome(), "Đã gửi email xác minh! Kiểm tra hộp thư của bạn ✓");
}

TEST_F(SettingsSandbox, PasswordRulesAndFailureCodes)
{
    session.signIn();
    open();
    clickRow("changePasswordRow");
    // Five characters break the length rule; the attempts below use six, which passes it.
    confirmPassword(kPassword, "12345");
    EXPECT_EQ(outcome(), "Mật khẩu mới phải ít nhất 6 ký tự");

    confirmPassword("wrong-pw", "123456");
    EXPECT_EQ(outcome(), "Mật khẩu hiện tại không đúng");

    // The injected fault makes the sign-in endpoint answer with this error body; its expected
    // message differs from the wrong-password one above, so the screen maps this code separately.
    sandbox->injectFault(
        "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
        {400, R"({"error":{"code":400,"message":"INVALID_LOGIN_CREDENTIALS"}})", 0, false, 1});
    confirmPassword(kPassword, "123456");
    EXPECT_EQ(outcome(), "Lỗi không xác định");

    // With a negative recent-login window the change is refused as needing a fresh sign-in, and
    // the dialog must stay open for another try.
    identity().setRecentLoginWindow(-1);
    confirmPassword(kPassword, "123456");
    EXPECT_EQ(outcome(), "Vui lòng đăng nhập lại để đổi mật khẩu");
    ASSERT_NE(dialog("changePasswordDialog"), nullptr);

    identity().setRecentLoginWindow(sandbox::IdentityService::kDefaultRecentLoginWindowSec);
    confirmPassword(kPassword, "123456");
    EXPECT_EQ(outcome(), "Đổi mật khẩu thành công ✓");
    EXPECT_EQ(dialog("changePasswordDialog"), nullptr);
    // Proves the new password took effect by signing in with it; runTask would throw if sign-in
    // failed.
    EXPECT_NO_THROW(runTask(AuthClient::instance().signInWithEmailAndPassword("ada@example.org", "123456")));
}

TEST_F(SettingsSandbox, RefusedVoucherKeepsTheDialogAndTheCodeWorksAfter)
{
    session.signIn();
    // The user starts with 50 credits and the voucher adds 100, giving the 150 checked at the end.
    ASSERT_TRUE(session.put(session.userDoc(),
                            R"({"credits":{"integerValue":"50"},"initialized":{"booleanValue":true}})"));
    ASSERT_TRUE(
        session.put("vouchers/sale10", R"({"code":{"stringValue":"SALE10"},"isActive":{"booleanValue":true},
                                                  "discountCredits":{"integerValue":"100"}})"));
    open();
    clickRow("voucherRow");
    auto* voucherDialog = dialog<AccountFormDialog>("voucherDialog");
    ASSERT_NE(voucherDialog, nullptr);
    type(voucherDialog, "voucher", "  nope ");
    press(voucherDialog, "confirmButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Red);
    // The shown refusal must equal what redeemVoucher returns for the same bad code, so the screen
    // passes on the service's own message.
    const QString refusal = outcome();
    EXPECT_EQ(runTask(CreditService::instance().redeemVoucher("NOPE")), VoucherOutcome::refused(refusal));
    // A refusal keeps the very same dialog open and no longer busy, so the user can retype.
    EXPECT_EQ(dialog("voucherDialog"), voucherDialog);
    EXPECT_FALSE(voucherDialog->isBusy());

    // The code is typed in lowercase with padding, yet it still redeems the stored voucher.
    type(voucherDialog, "voucher", "  sale10 ");
    press(voucherDialog, "confirmButton");
    EXPECT_EQ(outcome(), "Đổi mã thành công! Đã cộng xu vào tài khoản ✓");
    EXPECT_EQ(dialog("voucherDialog"), nullptr);
    EXPECT_EQ(session.fields(session.userDoc())->value("credits"), QVariant(qlonglong(150)));
}

TEST_F(SettingsSandbox, PasswordAccountDeletionForgetsOnlyTheLocalSettings)
{
    const QString uid = session.signIn();
    ASSERT_TRUE(session.put(session.userDoc(), R"({"credits":{"integerValue":"50"}})"));
    // Loading creates the user's local settings file; its path is kept to check later that
    // deletion removed it.
    runTask(SettingsService::instance().load(uid));
    const QString settingsFile = SettingsService::instance().getLocalFile();
    ASSERT_TRUE(QFile::exists(settingsFile));
    open();

    // With an empty password no deletion is attempted and no snack bar appears.
    deleteWithPassword(QString());
    EXPECT_EQ(snackText(), QString());
    deleteWithPassword("wrong-pw");
    // A wrong password fails the deletion, and both the account and the local file remain.
    EXPECT_TRUE(outcome().startsWith("Lỗi xoá tài khoản: Exception: "));
    EXPECT_TRUE(identity().user(uid).has_value());
    EXPECT_TRUE(QFile::exists(settingsFile));

    deleteWithPassword(kPassword);
    ASSERT_TRUE(QTest::qWaitFor([this] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
    // A successful deletion is reported on a grey bar, unlike the red one for a refusal.
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Grey);
    EXPECT_EQ(outcome(), "Tài khoản đã được xoá");
    EXPECT_FALSE(identity().user(uid).has_value());
    EXPECT_FALSE(AuthClient::instance().currentUser().has_value());
    // Settings are reset as a sign-out resets them, and the user's file is gone; the cloud record stays.
    EXPECT_EQ(SettingsService::instance().userId(), std::nullopt);
    EXPECT_EQ(SettingsService::instance().settings(), SettingsService::defaults());
    EXPECT_FALSE(QFile::exists(settingsFile));
    EXPECT_TRUE(session.fields("users/" + uid).has_value());
}

TEST_F(SettingsSandbox, GoogleOnlyAccountIsDeletedWithoutReauthentication)
{
    // A sandbox Google ID token gives an account without the password provider, so deletion takes
    // the path with no password dialog.
    const QByteArray token = sandbox::GoogleAuthorizationService::signIdToken(
        {{"sub", "g-1"}, {"email", "g@example.org"}, {"email_verified", true}, {"name", "G"}});
    const AuthUser user =
        runTask(AuthClient::instance().signInWithGoogleCredential(QString::fromLatin1(token), {}));
    ASSERT_FALSE(user.providerIds.contains("password"));
    open();
    EXPECT_FALSE(find<SettingsRow>("changePasswordRow")->isVisibleTo(window));

    // Without a recent sign-in the deletion fails with a re-login message and the account stays;
    // restoring the default window lets the same steps succeed.
    identity().setRecentLoginWindow(-1);
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    // For this account a plain confirmation dialog stands where deletePasswordDialog stands for
    // password users.
    press(dialog("deleteConfirmDialog"), "confirmButton");
    EXPECT_EQ(outcome(), "Lỗi: Vui lòng đăng nhập lại rồi thử xoá");
    EXPECT_TRUE(identity().user(user.uid).has_value());

    identity().setRecentLoginWindow(sandbox::IdentityService::kDefaultRecentLoginWindowSec);
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    press(dialog("deleteConfirmDialog"), "confirmButton");
    EXPECT_EQ(outcome(), "Tài khoản đã được xoá");
    EXPECT_FALSE(identity().user(user.uid).has_value());
}

} // namespace
} // namespace velantis::test

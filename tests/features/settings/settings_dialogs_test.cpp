// The settings screen's dialogs with recording fakes: busy confirm buttons, "Hủy" during a request,
// failures that keep a dialog open, the snack kinds, the Google link, and the information dialogs'
// frame and texts.
#include <QLabel>
#include <QScrollBar>

#include "features/settings/account_form_dialog.h"
#include "features/settings/content_dialog.h"
#include "features/settings/settings_account_actions.h"
#include "features/settings/settings_contents.h"
#include "features/settings/settings_fixture.h"
#include "platform/app_exception.h"
#include "platform/auth_exception.h"
#include "ui/labeled_text_field.h"
#include "ui/page_scroll_area.h"

namespace velantis::test {
namespace {

// Uses the settings fixture unchanged.
class SettingsDialogs : public SettingsFixture {};

TEST_F(SettingsDialogs, SnackKindsInTheirLooks)
{
    open();
    using Feedback = SettingsAccountActions::Feedback;
    // Each feedback maps to a colour kind and a width: failure, input and notice span the full
    // width, and no bar is persistent.
    const QList<std::tuple<Feedback, SnackBar::Kind, bool>> cases{
        {Feedback::Success, SnackBar::Kind::Green, false}, {Feedback::Deleted, SnackBar::Kind::Grey, false},
        {Feedback::Failure, SnackBar::Kind::Red, true},    {Feedback::Input, SnackBar::Kind::Neutral, true},
        {Feedback::Notice, SnackBar::Kind::Neutral, true},
    };
    for (const auto& [feedback, kind, fullWidth] : cases) {
        // Calls notify directly on the screen, with no dialog involved, to test the mapping alone.
        SnackBar* bar = SettingsAccountActions::notify(screen, QStringLiteral("x"), feedback);
        EXPECT_EQ(bar->kind(), kind);
        EXPECT_EQ(bar->isFullWidth(), fullWidth);
        EXPECT_FALSE(bar->isPersistent());
    }
}

TEST_F(SettingsDialogs, DisplayNameIsTrimmedAndBusyUntilTheAnswer)
{
    fake.profile = QVariantMap{{"displayName", "Ada"}};
    // Held so that the update stays pending and the busy state can be observed.
    fake.hold("updateDisplayName");
    open();
    QTest::mouseClick(find("editNameButton"), Qt::LeftButton);
    settle();
    auto* nameDialog = dialog<AccountFormDialog>("displayNameDialog");
    ASSERT_NE(nameDialog, nullptr);
    auto* edit = nameDialog->findChild<QLineEdit*>("displayNameInput");
    EXPECT_EQ(edit->text(), "Ada");
    EXPECT_TRUE(edit->hasFocus());

    // Blanks only: trimmed to empty, refused with a neutral snack, and no service call is made.
    type(nameDialog, "displayName", "   ");
    press(nameDialog, "confirmButton");
    EXPECT_EQ(snackText(), "Tên không được để trống");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Neutral);
    EXPECT_TRUE(fake.calls.filter("updateDisplayName").isEmpty());

    type(nameDialog, "displayName", "  Grace Hopper ");
    press(nameDialog, "confirmButton");
    // The second press while busy is ignored, so only one update is recorded, carrying the trimmed
    // name.
    EXPECT_TRUE(nameDialog->isBusy());
    press(nameDialog, "confirmButton");
    EXPECT_EQ(fake.calls.filter("updateDisplayName"), QStringList{"updateDisplayName(Grace Hopper)"});
    // "Hủy" closes the dialog; the request goes on and its outcome still shows.
    press(nameDialog, "cancelButton");
    // Cancelling closes the dialog while the call stays parked in the fake.
    EXPECT_EQ(dialog("displayNameDialog"), nullptr);
    // Completing after the dialog is gone still updates the state, the profile label and the
    // snack.
    fake.release("updateDisplayName");
    settle();
    EXPECT_EQ(snackText(), "Đã cập nhật tên thành \"Grace Hopper\" ✓");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Green);
    EXPECT_EQ(state().userProfile->value("displayName"), "Grace Hopper");
    EXPECT_EQ(find<QLabel>("profileName")->text(), "Grace Hopper");
}

TEST_F(SettingsDialogs, AFailedNameChangeKeepsTheDialogOpen)
{
    // Nothing is held, so the call fails as soon as it is made.
    fake.failures["updateDisplayName"] =
        std::make_exception_ptr(AuthException("network-request-failed", "offline"));
    open();
    QTest::mouseClick(find("editNameButton"), Qt::LeftButton);
    settle();
    auto* nameDialog = dialog<AccountFormDialog>("displayNameDialog");
    type(nameDialog, "displayName", "Grace");
    press(nameDialog, "confirmButton");
    // The snack shows the exception's message after a fixed prefix, not its code.
    EXPECT_EQ(snackText(), "Lỗi: Exception: offline");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Red);
    EXPECT_EQ(dialog("displayNameDialog"), nameDialog);
    EXPECT_FALSE(nameDialog->isBusy());
    // The typed name survives the failure for another try.
    EXPECT_EQ(nameDialog->findChild<QLineEdit*>("displayNameInput")->text(), "Grace");
}

TEST_F(SettingsDialogs, PasswordFieldsHaveTheirOwnEyes)
{
    open();
    clickRow("changePasswordRow");
    auto* passwordDialog = dialog<AccountFormDialog>("changePasswordDialog");
    ASSERT_NE(passwordDialog, nullptr);
    auto* current = passwordDialog->findChild<LabeledTextField*>("currentPasswordField");
    auto* next = passwordDialog->findChild<LabeledTextField*>("newPasswordField");
    EXPECT_TRUE(current->isObscured());
    EXPECT_TRUE(next->isObscured());
    current->trailingAction()->trigger();
    EXPECT_FALSE(current->isObscured());
    EXPECT_TRUE(next->isObscured());
    current->trailingAction()->trigger();
    EXPECT_TRUE(current->isObscured());

    // The current password is left empty, yet reauthenticate still runs with an empty part after
    // the comma, as the recorded call shows.
    fake.hold("reauthenticate");
    type(passwordDialog, "newPassword", "abcdef");
    press(passwordDialog, "confirmButton");
    EXPECT_TRUE(passwordDialog->isBusy());
    press(passwordDialog, "confirmButton");
    EXPECT_EQ(fake.calls.filter("reauthenticate"), QStringList{"reauthenticate(ada@example.org,)"});
    // updatePassword runs only after reauthentication completes, and success closes the dialog.
    fake.release("reauthenticate");
    settle();
    EXPECT_EQ(fake.calls.filter("updatePassword"), QStringList{"updatePassword(abcdef)"});
    EXPECT_EQ(snackText(), "Đổi mật khẩu thành công ✓");
    EXPECT_EQ(dialog("changePasswordDialog"), nullptr);
}

TEST_F(SettingsDialogs, PasswordFailuresByCode)
{
    // Two codes have their own texts, another auth code gets a generic text, and a non-auth
    // exception shows its message.
    const QList<std::pair<std::exception_ptr, QString>> cases{
        {std::make_exception_ptr(AuthException("wrong-password", "w")), "Mật khẩu hiện tại không đúng"},
        {std::make_exception_ptr(AuthException("requires-recent-login", "r")),
         "Vui lòng đăng nhập lại để đổi mật khẩu"},
        {std::make_exception_ptr(AuthException("invalid-credential", "i")), "Lỗi không xác định"},
        {std::make_exception_ptr(AppException("boom")), "Lỗi: Exception: boom"},
    };
    open();
    clickRow("changePasswordRow");
    auto* passwordDialog = dialog<AccountFormDialog>("changePasswordDialog");
    type(passwordDialog, "currentPassword", "old-pw");
    type(passwordDialog, "newPassword", "new-pw");
    // The same dialog serves every case: each failure must leave it open, not busy, and with its
    // fields intact.
    for (const auto& [error, text] : cases) {
        fake.failures["updatePassword"] = error;
        press(passwordDialog, "confirmButton");
        EXPECT_EQ(snackText(), text);
        EXPECT_EQ(dialog("changePasswordDialog"), passwordDialog);
        EXPECT_FALSE(passwordDialog->isBusy());
    }
    EXPECT_EQ(passwordDialog->findChild<QLineEdit*>("currentPasswordInput")->text(), "old-pw");
}

TEST_F(SettingsDialogs, VoucherDialogClosedMidRequestStillReportsTheOutcome)
{
    fake.hold("redeemVoucher");
    open();
    clickRow("voucherRow");
    auto* voucherDialog = dialog<AccountFormDialog>("voucherDialog");
    ASSERT_NE(voucherDialog, nullptr);
    // The spaces around the code are trimmed before the call.
    type(voucherDialog, "voucher", " sale10 ");
    press(voucherDialog, "confirmButton");
    EXPECT_TRUE(voucherDialog->isBusy());
    // Tapping outside closes even a busy dialog, and the outcome still reaches the snack.
    tapOutside(voucherDialog);
    EXPECT_EQ(dialog("voucherDialog"), nullptr);
    fake.release("redeemVoucher");
    settle();
    EXPECT_EQ(fake.calls.filter("redeemVoucher"), QStringList{"redeemVoucher(sale10)"});
    EXPECT_EQ(snackText(), "Đổi mã thành công! Đã cộng xu vào tài khoản ✓");
}

// A refusal is a failure and keeps the dialog for another code; a redemption that could not be
// confirmed may have been credited: it keeps the dialog too, for a second try that tells whether the
// first was written, but is told in the neutral dark bar. A redemption closes the dialog.
TEST_F(SettingsDialogs, VoucherOutcomesAreToldInTheirLooks)
{
    // drawn is the colour expected a few pixels in from the bar's left edge, halfway down.
    struct Case {
        const char* name;
        VoucherOutcome outcome;
        QString snack;
        QRgb drawn;
        bool dialogStays;
    };
    const Case cases[] = {
        {"refused", VoucherOutcome::refused("Mã khuyến mãi đã hết hạn"), "Mã khuyến mãi đã hết hạn",
         0xFFE53935, true},
        {"not confirmed", VoucherOutcome::notConfirmed(),
         "Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.", 0xFF323232,
         true},
        {"redeemed", VoucherOutcome::redeemed(), "Đổi mã thành công! Đã cộng xu vào tài khoản ✓", 0xFF4CAF50,
         false},
    };
    open();
    clickRow("voucherRow");
    auto* voucherDialog = dialog<AccountFormDialog>("voucherDialog");
    ASSERT_NE(voucherDialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.voucherOutcome = c.outcome;
        // Each case submits again on the same dialog; the outcome that closes it comes last.
        type(voucherDialog, "voucher", "sale10");
        press(voucherDialog, "confirmButton");
        SnackBar* bar = SnackBar::current(window);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), c.snack);
        const QImage drawn = bar->grab().toImage();
        // Reads a pixel from a grab of the bar, so the check is on what is drawn rather than on
        // the kind value.
        EXPECT_EQ(drawn.pixelColor(6, drawn.height() / 2), QColor(c.drawn));
        EXPECT_EQ(dialog("voucherDialog") == voucherDialog, c.dialogStays);
        if (c.dialogStays) {
            EXPECT_FALSE(voucherDialog->isBusy());
            EXPECT_EQ(voucherDialog->findChild<QLineEdit*>("voucherInput")->text(), "sale10");
        }
    }
    // Three cases give three redemption calls, so every press reached the service.
    EXPECT_EQ(fake.calls.filter("redeemVoucher").size(), 3);
}

TEST_F(SettingsDialogs, EmailVerificationAndGoogleLinkReport)
{
    // The user lists only the password provider, so the Google row starts out unlinked.
    fake.user = AuthUser{"u1", "ada@example.org", "Ada", {}, false, {"password"}, {}};
    open();
    clickRow("verifyEmailRow");
    EXPECT_EQ(snackText(), "Đã gửi email xác minh! Kiểm tra hộp thư của bạn ✓");
    fake.failures["sendEmailVerification"] =
        std::make_exception_ptr(AuthException("too-many-requests", "later"));
    // The failure snack shows the exception's message after a prefix, not its code.
    clickRow("verifyEmailRow");
    EXPECT_EQ(snackText(), "Lỗi: Exception: later");
    // The row stays until the client's user reports the address verified.
    EXPECT_TRUE(find<SettingsRow>("verifyEmailRow")->isVisibleTo(window));

    fake.failures["signInWithGoogle"] = std::make_exception_ptr(AppException("Không thể mở trình duyệt."));
    clickRow("googleRow");
    EXPECT_EQ(snackText(), "Lỗi liên kết: Exception: Không thể mở trình duyệt.");
    fake.failures.remove("signInWithGoogle");
    // The link call now succeeds and the user lists google.com, so the row turns into a linked,
    // non-tappable label.
    fake.user->providerIds.append("google.com");
    clickRow("googleRow");
    EXPECT_EQ(snackText(), "Đã liên kết tài khoản Google ✓");
    EXPECT_EQ(find<SettingsRow>("googleRow")->title(), "Đã liên kết Google");
    EXPECT_FALSE(find<SettingsRow>("googleRow")->isTappable());
}

TEST_F(SettingsDialogs, DeletionConfirmationsAskAndDeleteNothingUnlessConfirmed)
{
    open();
    // The warning's "Huỷ bỏ", a tap outside it, and the password confirmation's "Huỷ".
    clickRow("deleteAccountRow");
    auto* warning = dialog<AccountFormDialog>("deleteAccountDialog");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->titleLabel()->text(), "Xoá tài khoản");
    // The warning lists three items.
    EXPECT_EQ(warning->findChildren<QWidget*>("deleteWarningItem").size(), 3);
    press(warning, "cancelButton");
    clickRow("deleteAccountRow");
    tapOutside(dialog("deleteAccountDialog"));
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    auto* confirm = dialog<AccountFormDialog>("deletePasswordDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->findChild<LabeledTextField*>("deletePasswordField")->isObscured());
    EXPECT_EQ(confirm->findChild<LabeledTextField*>("deletePasswordField")->trailingAction(), nullptr);
    // The typed password is dropped on cancel, and no call is made.
    type(confirm, "deletePassword", "secret");
    press(confirm, "cancelButton");
    // "Xoá" with an empty field ends the flow without a word.
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    // Confirming with the field empty closes the dialog with no call and no snack.
    press(dialog("deletePasswordDialog"), "confirmButton");
    EXPECT_EQ(dialog("deletePasswordDialog"), nullptr);
    EXPECT_TRUE(fake.calls.filter(QRegularExpression("reauthenticate|deleteAccount")).isEmpty());
    EXPECT_EQ(snackText(), QString());

    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    type(dialog("deletePasswordDialog"), "deletePassword", "secret");
    // Reauthenticates with the user's email and the typed password, then deletes, in that order;
    // success shows a grey snack.
    press(dialog("deletePasswordDialog"), "confirmButton");
    EXPECT_EQ(fake.calls.filter(QRegularExpression("reauthenticate|deleteAccount")),
              (QStringList{"reauthenticate(ada@example.org,secret)", "deleteAccount"}));
    EXPECT_EQ(snackText(), "Tài khoản đã được xoá");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Grey);
}

TEST_F(SettingsDialogs, GoogleOnlyAccountIsDeletedWithoutPassword)
{
    // Google is the only provider, so deletion asks for a plain confirmation instead of a
    // password.
    fake.user = AuthUser{"u1", "g@example.org", "G", {}, true, {"google.com"}, {}};
    open();
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    auto* confirm = dialog<AccountFormDialog>("deleteConfirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->messageLabel()->text(),
              "Nhấn \"Xoá\" sẽ xoá vĩnh viễn tài khoản Google liên kết. Hành động này không thể hoàn tác.");
    tapOutside(confirm);
    EXPECT_TRUE(fake.calls.filter("deleteAccount").isEmpty());

    // requires-recent-login on deletion gets its own text, and no reauthentication is tried for
    // this user.
    fake.failures["deleteAccount"] = std::make_exception_ptr(AuthException("requires-recent-login", "old"));
    clickRow("deleteAccountRow");
    press(dialog("deleteAccountDialog"), "confirmButton");
    press(dialog("deleteConfirmDialog"), "confirmButton");
    EXPECT_EQ(snackText(), "Lỗi: Vui lòng đăng nhập lại rồi thử xoá");
    EXPECT_TRUE(fake.calls.filter("reauthenticate").isEmpty());
}

// One information row: the row to click, the expected dialog title and the expected sections in
// order.
struct ContentCase {
    const char* row;
    QString title;
    QList<ContentSection> sections;
};

TEST_F(SettingsDialogs, InformationDialogsShowTheirSectionsAsWritten)
{
    const ContentCase cases[] = {
        {"helpRow", "Hướng Dẫn Sử Dụng", SettingsContents::help()},
        {"supportRow", "Liên Hệ Hỗ Trợ", SettingsContents::support()},
        {"termsRow", "Điều Khoản Sử Dụng", SettingsContents::terms()},
        {"privacyRow", "Chính Sách Bảo Mật", SettingsContents::privacy()},
    };
    // Section counts are pinned so that a changed list fails here, not only inside the loop.
    EXPECT_EQ(SettingsContents::help().size(), 5);
    EXPECT_EQ(SettingsContents::support().size(), 4);
    EXPECT_EQ(SettingsContents::terms().size(), 5);
    EXPECT_EQ(SettingsContents::privacy().size(), 6);
    open();
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.row);
        clickRow(c.row);
        auto* content = dialog<ContentDialog>("contentDialog");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->titleLabel()->text(), c.title);
        const QList<QLabel*> titles = content->findChildren<QLabel*>("sectionTitle");
        const QList<QLabel*> bodies = content->findChildren<QLabel*>("sectionBody");
        // Titles and bodies are paired by index, in the order findChildren returns them.
        ASSERT_EQ(titles.size(), c.sections.size());
        for (qsizetype i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(titles[i]->text(), c.sections[i].title);
            EXPECT_EQ(bodies[i]->text(), c.sections[i].body);
        }
        press(content, "understoodButton");
        EXPECT_EQ(dialog("contentDialog"), nullptr);
    }
}

TEST_F(SettingsDialogs, ChosenBodiesByteForByte)
{
    const QList<ContentSection> help = SettingsContents::help();
    // Bodies are lines joined by newlines; the second section has seven lines.
    EXPECT_EQ(help[1].body.split('\n').size(), 7);
    EXPECT_EQ(help[1].body.split('\n')[6], "• Số lượng: tạo 1–4 video cùng lúc.");
    EXPECT_EQ(help[0].body.split('\n')[0], "• Vào tab \"Tạo Video\" ở menu bên trái.");
    const QList<ContentSection> support = SettingsContents::support();
    EXPECT_EQ(support[0].body, "support@velantis.vn\n\nChúng tôi sẽ phản hồi trong vòng 24 giờ làm việc (thứ "
                               "2 – thứ 6, 8:00–17:00).");
    EXPECT_EQ(support[1], (ContentSection{"Số điện thoại", "0901 234 567"}));
    EXPECT_EQ(support[3].body,
              "Tên: Velantis\nPhiên bản: v2.0.0\nNhà phát triển: Norvik Team\nNgày cập nhật: 19/03/2026");
    const QList<ContentSection> privacy = SettingsContents::privacy();
    EXPECT_EQ(privacy[5],
              (ContentSection{"6. Liên Hệ", "Nếu có câu hỏi về chính sách bảo mật, vui lòng liên hệ:\n"
                                            "support@velantis.vn\n0901 234 567"}));
    EXPECT_EQ(privacy[4].body,
              "• Bạn có thể yêu cầu xóa tài khoản và toàn bộ dữ liệu bất kỳ lúc nào tại Cài Đặt "
              "→ Bảo Mật → Xóa tài khoản.\n• Liên hệ support@velantis.vn để yêu cầu xuất hoặc "
              "chỉnh sửa dữ liệu cá nhân.");
}

TEST_F(SettingsDialogs, InformationFrameKeepsItsMarginsAndFixedEnds)
{
    // In a 1000 by 600 window the card is 1000 − 2×120 = 760 wide and 600 − 2×60 = 480 tall.
    open(QSize(1000, 600));
    state().openHelp();
    settle();
    auto* content = dialog<ContentDialog>("contentDialog");
    ASSERT_NE(content, nullptr);
    // Taller than the room: the card fills it, 120 from the sides and 60 from top and bottom.
    EXPECT_EQ(content->body()->geometry(), QRect(120, 60, 760, 480));
    QScrollBar* bar = content->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QRect header = content->header()->geometry();
    const QRect footer = content->footer()->geometry();
    // Scrolls to the end: the header and footer must not move, so only the middle scrolls.
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(content->header()->geometry(), header);
    EXPECT_EQ(content->footer()->geometry(), footer);
    EXPECT_TRUE(content->understoodButton()->isVisible());
    // The footer ends on the card's last row of pixels.
    EXPECT_EQ(footer.bottom(), content->body()->height() - 1);

    // The window grows: so does the card's width.
    window->resize(1280, 800);
    // 1280 − 2×120 = 1040 wide, with the left edge still at 120.
    settle();
    EXPECT_EQ(content->body()->x(), 120);
    EXPECT_EQ(content->body()->width(), 1040);
    content->reject();
    settle();

    // A short dialog is as tall as its content, centred.
    state().contactSupport();
    settle();
    content = dialog<ContentDialog>("contentDialog");
    const QRect card = content->body()->geometry();
    // 680 = 800 − 2×60 is the tallest the card can be; a shorter card is centred, so one 400 tall
    // starts at 200.
    EXPECT_LT(card.height(), 680);
    EXPECT_EQ(card.top(), (800 - card.height()) / 2);
    bar = content->scrollArea()->verticalScrollBar();
    // The content fits, so nothing scrolls.
    EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(SettingsDialogs, InformationDialogClosesEveryWay)
{
    open();
    // Four ways to close: the close button, the understood button, a click in the dialog's corner
    // away from the card, and Escape.
    const QList<std::function<void(ContentDialog*)>> ways{
        [](ContentDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); },
        [](ContentDialog* d) { QTest::mouseClick(d->understoodButton(), Qt::LeftButton); },
        [](ContentDialog* d) { QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30)); },
        [](ContentDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto& close : ways) {
        // Opens a fresh dialog through the state for each way.
        state().openTerms();
        settle();
        auto* content = dialog<ContentDialog>("contentDialog");
        ASSERT_NE(content, nullptr);
        close(content);
        settle();
        EXPECT_EQ(dialog("contentDialog"), nullptr);
    }
}

} // namespace
} // namespace velantis::test

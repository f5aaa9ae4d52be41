/*
 * Runs the settings screen's account actions as dialogs and coroutines. A show method builds an
 * AccountFormDialog, and its confirmed signal starts a coroutine that checks the trimmed input,
 * marks the dialog busy, awaits the services and reports through notify. Each coroutine holds
 * QPointers to itself and to the dialog, because either may be destroyed during the await;
 * afterwards it stops silently if this object is gone and touches the dialog only while it exists.
 * Deletion is a chain: the warning, then a password or plain confirmation chosen by the account's
 * providers, then the requests.
 */
#include "features/settings/settings_account_actions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "features/auth/account_failure.h"
#include "features/settings/account_form_dialog.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_screen_state.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// The red of the deletion warning icons, the warning title and the destructive confirm buttons.
constexpr QRgb kDangerRed = 0xFFE53935;
// The messages spell out the 6 as a literal, so they must change together with this value.
constexpr int kMinPasswordLength = 6;

QString printedFailure(const std::exception_ptr& error)
{
    // Reduces any caught exception to the printable text of AccountFailure.
    return AccountFailure::from(error).printed;
}

// The password change's failure texts by the authentication client's code.
QString passwordFailureText(const std::exception_ptr& error)
{
    // A failure without a code shows its printed text after "Lỗi: ". The two known codes get their
    // own texts, and any other code gets the generic text, which hides its printed message.
    const AccountFailure failure = AccountFailure::from(error);
    if (!failure.code)
        return QStringLiteral("Lỗi: ") + failure.printed;
    if (*failure.code == QLatin1String("requires-recent-login"))
        return QStringLiteral("Vui lòng đăng nhập lại để đổi mật khẩu");
    if (*failure.code == QLatin1String("wrong-password"))
        return QStringLiteral("Mật khẩu hiện tại không đúng");
    return QStringLiteral("Lỗi không xác định");
}

// The eye of a hidden field: shows or hides what was typed, its icon the state a press brings.
void addEyeButton(LabeledTextField* field)
{
    // The first icon and tooltip offer to show the text, which matches a field created hidden, as
    // the password dialogs create them.
    QAction* eye = field->setTrailingAction(Glyph::kVisibility, QStringLiteral("Hiện mật khẩu"));
    QObject::connect(eye, &QAction::triggered, field, [field] {
        // hide is the new state: a press on a visible field hides it and brings back the "show"
        // icon and tooltip.
        const bool hide = !field->isObscured();
        field->setObscured(hide);
        field->setTrailingAction(hide ? Glyph::kVisibility : Glyph::kVisibilityOff,
                                 hide ? QStringLiteral("Hiện mật khẩu") : QStringLiteral("Ẩn mật khẩu"));
    });
}

bool answeredYes(const QVariant& answer)
{
    // Only a real bool true counts as yes; an invalid variant or any other type counts as no.
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

} // namespace

SnackBar* SettingsAccountActions::notify(QWidget* context, const QString& text, Feedback kind)
{
    SnackBar::Options options;
    // Failure, Input and Notice bars span the full width; Success and Deleted only choose a
    // colour.
    switch (kind) {
    case Feedback::Success:
        options.kind = SnackBar::Kind::Green;
        break;
    case Feedback::Deleted:
        options.kind = SnackBar::Kind::Grey;
        break;
    case Feedback::Failure:
        options.kind = SnackBar::Kind::Red;
        options.fullWidth = true;
        break;
    case Feedback::Input:
    case Feedback::Notice:
        options.kind = SnackBar::Kind::Neutral;
        options.fullWidth = true;
        break;
    }
    return SnackBar::open(context, text, options);
}

// Parented to the screen state, so this object is destroyed with it. services_ is held by
// reference and must outlive this object.
SettingsAccountActions::SettingsAccountActions(SettingsScreenState& state, QWidget* screen,
                                               const SettingsServices& services)
    : QObject(&state), state_(state), screen_(screen), services_(services)
{
}

void SettingsAccountActions::showEditDisplayNameDialog(const QString& currentName)
{
    const AccountFormDialog::Texts texts{QStringLiteral("Sửa tên hiển thị"),
                                         QStringLiteral("Nhập tên hiển thị mới"), QStringLiteral("Hủy"),
                                         QStringLiteral("Lưu")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("displayNameDialog"));
    LabeledTextField* field =
        dialog->addField(QStringLiteral("displayName"), QStringLiteral("Tên hiển thị"), Glyph::kEdit, false);
    field->lineEdit()->setText(currentName);
    // The field's text is read when confirm is pressed. The lambda drops the returned task, so the
    // coroutine runs on by itself.
    connect(dialog, &AccountFormDialog::confirmed, this,
            [this, dialog, field] { saveDisplayName(dialog, field->text()); });
    dialog->open();
    // Focus is set after open() so that it lands in the dialog that is now shown.
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> SettingsAccountActions::saveDisplayName(QPointer<AccountFormDialog> dialog, QString typed)
{
    // After trimming, an input of only spaces is empty: it is refused without a request, and the
    // dialog stays open.
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        notify(screen_, QStringLiteral("Tên không được để trống"), Feedback::Input);
        co_return;
    }
    // The dialog is still alive here, since nothing has been awaited since its confirm signal.
    dialog->setBusy(true);
    // Guards against this object being destroyed with the screen state while the request is
    // pending.
    const QPointer<SettingsAccountActions> self(this);
    std::optional<QString> failure;
    try {
        co_await services_.updateDisplayName(name);
    } catch (...) {
        // Only the text is kept here; it is reported below, once the liveness check has passed.
        failure = printedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        if (dialog)
            dialog->setBusy(false);
        notify(screen_, QStringLiteral("Lỗi: ") + *failure, Feedback::Failure);
        co_return;
    }
    // On success the dialog closes, and the trimmed name goes into the screen state.
    if (dialog)
        dialog->reject();
    state_.setDisplayName(name);
    notify(screen_, QStringLiteral("Đã cập nhật tên thành \"") + name + QStringLiteral("\" ✓"),
           Feedback::Success);
}

void SettingsAccountActions::showRedeemVoucherDialog()
{
    const AccountFormDialog::Texts texts{QStringLiteral("Nhập mã khuyến mãi"),
                                         QStringLiteral("Nhập mã bạn nhận được vào bên dưới"),
                                         QStringLiteral("Hủy"), QStringLiteral("Xác nhận")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("voucherDialog"));
    LabeledTextField* field = dialog->addField(QStringLiteral("voucher"), QStringLiteral("VD: VELANTIS2026"),
                                               Glyph::kCardGiftcard, false);
    // This only hints at upper case; the code is sent as typed, trimmed but not upper-cased.
    field->setInputHints(Qt::ImhPreferUppercase);
    connect(dialog, &AccountFormDialog::confirmed, this,
            [this, dialog, field] { redeemVoucher(dialog, field->text()); });
    dialog->open();
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> SettingsAccountActions::redeemVoucher(QPointer<AccountFormDialog> dialog, QString typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty()) {
        notify(screen_, QStringLiteral("Vui lòng nhập mã"), Feedback::Input);
        co_return;
    }
    dialog->setBusy(true);
    const QPointer<SettingsAccountActions> self(this);
    VoucherOutcome outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await services_.redeemVoucher(code);
    } catch (...) {
        failure = printedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // Unlike the other forms, busy ends before the outcome is checked, because two of the three
    // outcomes leave the dialog open.
    if (dialog)
        dialog->setBusy(false);
    if (failure) {
        notify(screen_, QStringLiteral("Lỗi: ") + *failure, Feedback::Failure);
        co_return;
    }
    switch (outcome.kind) {
    case VoucherOutcome::Kind::Redeemed:
        if (dialog)
            dialog->reject();
        notify(screen_, QStringLiteral("Đổi mã thành công! Đã cộng xu vào tài khoản ✓"), Feedback::Success);
        break;
    case VoucherOutcome::Kind::NotRedeemed:
        // A refusal shows the service's own message, and the dialog stays open so the code can be
        // corrected.
        notify(screen_, outcome.message, Feedback::Failure);
        break;
    case VoucherOutcome::Kind::NotConfirmed:
        // Perhaps credited: no failure, and the dialog stays for a second try, which tells whether
        // the first one was written.
        notify(screen_, outcome.message, Feedback::Notice);
        break;
    }
}

void SettingsAccountActions::showChangePasswordDialog()
{
    const AccountFormDialog::Texts texts{QStringLiteral("Đổi mật khẩu"),
                                         QStringLiteral("Nhập mật khẩu hiện tại và mật khẩu mới"),
                                         QStringLiteral("Hủy"), QStringLiteral("Xác nhận")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("changePasswordDialog"));
    LabeledTextField* current = dialog->addField(
        QStringLiteral("currentPassword"), QStringLiteral("Mật khẩu hiện tại"), Glyph::kLockOutline, true);
    LabeledTextField* next = dialog->addField(
        QStringLiteral("newPassword"), QStringLiteral("Mật khẩu mới (ít nhất 6 ký tự)"), Glyph::kLock, true);
    addEyeButton(current);
    addEyeButton(next);
    connect(dialog, &AccountFormDialog::confirmed, this,
            [this, dialog, current, next] { changePassword(dialog, current->text(), next->text()); });
    dialog->open();
    current->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> SettingsAccountActions::changePassword(QPointer<AccountFormDialog> dialog, QString current,
                                                         QString next)
{
    // size() counts UTF-16 units, so a five-character password is refused before any request. The
    // current password is not checked locally.
    if (next.size() < kMinPasswordLength) {
        notify(screen_, QStringLiteral("Mật khẩu mới phải ít nhất 6 ký tự"), Feedback::Input);
        co_return;
    }
    dialog->setBusy(true);
    const std::optional<AuthUser> user = services_.currentUser();
    // The address comes from the signed-in user and is empty when there is none.
    const QString email = user ? user->email : QString();
    const QPointer<SettingsAccountActions> self(this);
    std::optional<QString> failure;
    try {
        // The update runs only after reauthentication succeeds. A failure in either step reaches
        // the same handler, so wrong-password and requires-recent-login each get their own text.
        co_await services_.reauthenticate(email, current);
        co_await services_.updatePassword(next);
    } catch (...) {
        failure = passwordFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        // The dialog keeps both typed passwords for another try.
        if (dialog)
            dialog->setBusy(false);
        notify(screen_, *failure, Feedback::Failure);
        co_return;
    }
    if (dialog)
        dialog->reject();
    notify(screen_, QStringLiteral("Đổi mật khẩu thành công ✓"), Feedback::Success);
}

QCoro::Task<void> SettingsAccountActions::sendEmailVerification()
{
    // No dialog is involved; the action reports only through a snack bar.
    const QPointer<SettingsAccountActions> self(this);
    std::optional<QString> failure;
    try {
        co_await services_.sendEmailVerification();
    } catch (...) {
        failure = printedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        notify(screen_, QStringLiteral("Lỗi: ") + *failure, Feedback::Failure);
    else
        notify(screen_, QStringLiteral("Đã gửi email xác minh! Kiểm tra hộp thư của bạn ✓"),
               Feedback::Success);
}

QCoro::Task<void> SettingsAccountActions::linkGoogleAccount()
{
    const QPointer<SettingsAccountActions> self(this);
    std::optional<QString> failure;
    try {
        co_await services_.signInWithGoogle();
    } catch (...) {
        failure = printedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        notify(screen_, QStringLiteral("Lỗi liên kết: ") + *failure, Feedback::Failure);
        co_return;
    }
    // An empty change to the state makes the screen redraw, and the summary is derived again from
    // the current user, now with the Google provider.
    state_.setState([] {});
    notify(screen_, QStringLiteral("Đã liên kết tài khoản Google ✓"), Feedback::Success);
}

QWidget* SettingsAccountActions::deleteWarningItem(const QString& text)
{
    // Returned without a parent; the caller places it, as showDeleteAccountDialog does through
    // addContent.
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("deleteWarningItem"));
    auto* layout = new QHBoxLayout(item);
    // The 4-pixel left margin indents the icon slightly from the dialog text.
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphBadge(Glyph::kRemoveCircleOutline, QColor::fromRgba(kDangerRed),
                                     Qt::transparent, 18, 18, 0, item));
    auto* label = new QLabel(text, item);
    TextStyles::apply(label, 14, QFont::Normal, QColor::fromRgb(0x42, 0x42, 0x42));
    layout->addWidget(label, 1);
    return item;
}

QCoro::Task<void> SettingsAccountActions::showDeleteAccountDialog()
{
    const AccountFormDialog::Texts texts{
        QStringLiteral("Xoá tài khoản"),
        QStringLiteral("Hành động này không thể hoàn tác! Tất cả dữ liệu sẽ bị xoá vĩnh viễn:"),
        QStringLiteral("Huỷ bỏ"), QStringLiteral("Xoá vĩnh viễn")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    dialog->setTitleLook(Glyph::kWarning, QColor::fromRgba(kDangerRed));
    dialog->setConfirmColor(QColor::fromRgba(kDangerRed));
    for (const QString& line : {QStringLiteral("Thông tin tài khoản"), QStringLiteral("Tất cả video đã tạo"),
                                QStringLiteral("Lịch sử sử dụng")})
        dialog->addContent(deleteWarningItem(line));
    // Confirming finishes the dialog with true, which is the answer awaited below.
    connect(dialog, &AccountFormDialog::confirmed, dialog, [dialog] { dialog->finishWith(true); });
    const QPointer<SettingsAccountActions> self(this);
    const QVariant answer = co_await ModalDialog::answer(dialog);
    // Nothing happens unless this object still exists and the answer is exactly true.
    if (!self || !answeredYes(answer))
        co_return;
    co_await confirmDeleteAccount();
}

QCoro::Task<void> SettingsAccountActions::confirmDeleteAccount()
{
    const std::optional<AuthUser> user = services_.currentUser();
    // With no signed-in user the chain ends silently.
    if (!user)
        co_return;
    // An account with the password provider must type its password to reauthenticate. Any other
    // account, e.g. one linked only to Google, gets a plain confirmation.
    if (user->providerIds.contains(ProfileSummary::kPasswordProviderId))
        co_await deleteWithPassword(user->email);
    else
        co_await deleteWithoutPassword();
}

QCoro::Task<void> SettingsAccountActions::deleteWithPassword(QString email)
{
    const AccountFormDialog::Texts texts{QStringLiteral("Xác nhận bằng mật khẩu"),
                                         QStringLiteral("Nhập mật khẩu để xác nhận xoá tài khoản"),
                                         QStringLiteral("Huỷ"), QStringLiteral("Xoá")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("deletePasswordDialog"));
    dialog->setConfirmColor(QColor::fromRgba(kDangerRed));
    LabeledTextField* field =
        dialog->addField(QStringLiteral("deletePassword"), QStringLiteral("Mật khẩu"), Glyph::kLock, true);
    connect(dialog, &AccountFormDialog::confirmed, dialog,
            [dialog, field] { dialog->finishWith(field->text()); });
    const QPointer<SettingsAccountActions> self(this);
    // The answer task is started first and awaited only after focusing the field, since focusing
    // needs the dialog to be open already.
    QCoro::Task<QVariant> answering = ModalDialog::answer(dialog);
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
    const QVariant answer = co_await std::move(answering);
    // Only a string answer means confirm; any other answer is taken as cancel.
    if (!self || answer.typeId() != QMetaType::QString)
        co_return;
    const QString password = answer.toString();
    // An empty password ends with no request and no message.
    if (password.isEmpty())
        co_return;
    // The window is captured before the requests, because deletion signs the user out and may
    // destroy the screen and this object; the window outlives them.
    const QPointer<QWidget> window(screen_->window());
    std::optional<QString> failure;
    try {
        co_await services_.reauthenticate(email, password);
        co_await services_.deleteAccount();
    } catch (...) {
        failure = printedFailure(std::current_exception());
    }
    // A completed deletion is reported even when this object is gone. A failure needs screen_, so
    // it is reported only while self exists.
    if (!failure)
        showDeleted(window);
    else if (self)
        notify(screen_, QStringLiteral("Lỗi xoá tài khoản: ") + *failure, Feedback::Failure);
}

void SettingsAccountActions::showDeleted(QWidget* window)
{
    // The deletion signs the user out, and the sign-in page has replaced this screen by now: the
    // confirmation goes over the window, where that page shows it.
    if (window)
        notify(window, QStringLiteral("Tài khoản đã được xoá"), Feedback::Deleted);
}

QCoro::Task<void> SettingsAccountActions::deleteWithoutPassword()
{
    const AccountFormDialog::Texts texts{
        QStringLiteral("Xác nhận xoá tài khoản"),
        QStringLiteral(
            "Nhấn \"Xoá\" sẽ xoá vĩnh viễn tài khoản Google liên kết. Hành động này không thể hoàn tác."),
        QStringLiteral("Huỷ"), QStringLiteral("Xoá vĩnh viễn")};
    auto* dialog = new AccountFormDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("deleteConfirmDialog"));
    dialog->setConfirmColor(QColor::fromRgba(kDangerRed));
    connect(dialog, &AccountFormDialog::confirmed, dialog, [dialog] { dialog->finishWith(true); });
    const QPointer<SettingsAccountActions> self(this);
    const QVariant answer = co_await ModalDialog::answer(dialog);
    // Same rule as the warning dialog: anything but a real true cancels the deletion.
    if (!self || !answeredYes(answer))
        co_return;
    const QPointer<QWidget> window(screen_->window());
    bool failed = false;
    try {
        co_await services_.deleteAccount();
    } catch (...) {
        failed = true;
    }
    // A failure shows a fixed advice to sign in again, not the service's error text.
    if (!failed)
        showDeleted(window);
    else if (self)
        notify(screen_, QStringLiteral("Lỗi: Vui lòng đăng nhập lại rồi thử xoá"), Feedback::Failure);
}

} // namespace velantis

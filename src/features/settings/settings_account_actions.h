#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "features/settings/settings_services.h"

class QWidget;

namespace velantis {

class AccountFormDialog;
class SettingsScreenState;
class SnackBar;

// The account actions of the settings screen: display name, voucher, password change, e-mail
// verification, Google link and account deletion. Each reports through a snack bar of the screen's
// window (Feedback). A dialog stays open after a failure with what was typed; its confirm action is
// busy while its request runs, and "Hủy" (or a tap outside) closes it without cancelling the request,
// whose outcome is still reported. Once the screen is gone, outcomes are dropped, except a completed
// deletion: that signs the user out, so its confirmation shows over the window, on the sign-in page
// that replaces the screen. A child of the screen's state; UI thread only.
class SettingsAccountActions final : public QObject {
    Q_OBJECT
public:
    // All show for four seconds. Success and Deleted float; the others lie along the bottom edge.
    enum class Feedback {
        Success, // green
        Deleted, // grey
        Failure, // red
        Input,   // the default dark bar: a field left empty or too short
        Notice,  // the default dark bar: an outcome that is no failure, such as a change not confirmed
    };
    static SnackBar* notify(QWidget* context, const QString& text, Feedback kind);

    SettingsAccountActions(SettingsScreenState& state, QWidget* screen, const SettingsServices& services);

    void showEditDisplayNameDialog(const QString& currentName);
    void showRedeemVoucherDialog();
    void showChangePasswordDialog();
    QCoro::Task<void> sendEmailVerification();
    QCoro::Task<void> linkGoogleAccount();
    QCoro::Task<void> showDeleteAccountDialog();
    QCoro::Task<void> confirmDeleteAccount();

    // One line of the deletion warning: a removal icon and the text.
    static QWidget* deleteWarningItem(const QString& text);

private:
    QCoro::Task<void> saveDisplayName(QPointer<AccountFormDialog> dialog, QString typed);
    QCoro::Task<void> redeemVoucher(QPointer<AccountFormDialog> dialog, QString typed);
    QCoro::Task<void> changePassword(QPointer<AccountFormDialog> dialog, QString current, QString next);
    QCoro::Task<void> deleteWithPassword(QString email);
    QCoro::Task<void> deleteWithoutPassword();
    static void showDeleted(QWidget* window);

    SettingsScreenState& state_;
    QWidget* screen_;
    const SettingsServices& services_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "core/account/voucher_outcome.h"
#include "platform/auth_user.h"

class QWidget;

namespace velantis {

// What the settings screen asks of the services, one function each, so that tests decide the
// outcomes. product() gives the real services. The default settings are read and written through
// SettingsService itself (a local file). Each task has started when returned and keeps no
// reference to its caller; failures are thrown as the service throws them.
struct SettingsServices {
    // The authentication client's signed-in user, read on every redraw.
    std::function<std::optional<AuthUser>()> currentUser;
    std::function<QCoro::Task<std::optional<QVariantMap>>()> getUserProfile;
    std::function<QCoro::Task<QList<QVariantMap>>()> listVideos;
    std::function<QCoro::Task<QString>()> getCurrentVersion;

    // The update check: an UpdateInfo map, or none when nothing newer is offered (also on failure).
    std::function<QCoro::Task<std::optional<QVariantMap>>()> checkForUpdate;
    std::function<void(QWidget* context)> showUpToDateSnack;
    std::function<void(QWidget* context, QVariantMap updateInfo)> showUpdateDialog;

    std::function<QCoro::Task<void>(QString name)> updateDisplayName;
    std::function<QCoro::Task<VoucherOutcome>(QString code)> redeemVoucher;
    std::function<QCoro::Task<void>(QString email, QString password)> reauthenticate;
    std::function<QCoro::Task<void>(QString newPassword)> updatePassword;
    std::function<QCoro::Task<void>()> sendEmailVerification;
    std::function<QCoro::Task<void>()> signInWithGoogle;
    // Deletes the signed-in account; once it is gone the settings store forgets that user as a
    // sign-out does and removes the user's settings file. Cloud records and the local gallery and
    // video library stay.
    std::function<QCoro::Task<void>()> deleteAccount;

    static SettingsServices product();
};

} // namespace velantis

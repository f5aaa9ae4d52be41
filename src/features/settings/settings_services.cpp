#include "features/settings/settings_services.h"

#include <QPointer>
#include <QWidget>

#include "core/account/credit_service.h"
#include "core/account/settings_service.h"
#include "core/library/video_storage_service.h"
#include "features/auth/auth_service.h"
#include "platform/auth_client.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// Until the update service is wired in, the installed version is the one this build carries and
// the check finds nothing newer.
QCoro::Task<QString> buildVersion()
{
    co_return QStringLiteral(VELANTIS_APP_VERSION);
}

QCoro::Task<std::optional<QVariantMap>> noUpdate()
{
    co_return std::nullopt;
}

QCoro::Task<void> upToDateSnack(QPointer<QWidget> context)
{
    const QString version = co_await buildVersion();
    if (!context)
        co_return;
    SnackBar::open(context,
                   QStringLiteral("Bạn đang dùng phiên bản mới nhất (v") + version + QStringLiteral(") ✓"),
                   SnackBar::Kind::Green, {}, std::chrono::seconds(2));
}

QCoro::Task<void> deleteAndForget()
{
    AuthClient& auth = AuthClient::instance();
    const std::optional<AuthUser> user = auth.currentUser();
    co_await auth.deleteUser();
    SettingsService::instance().forgetDeletedUser(user ? user->uid : QString());
}

} // namespace

SettingsServices SettingsServices::product()
{
    SettingsServices services;
    services.currentUser = [] { return AuthClient::instance().currentUser(); };
    services.getUserProfile = [] { return AuthService::getUserProfile(); };
    services.listVideos = [] { return VideoStorageService::instance().listVideos(); };
    services.getCurrentVersion = buildVersion;
    services.checkForUpdate = noUpdate;
    services.showUpToDateSnack = [](QWidget* context) { upToDateSnack(context); };
    services.showUpdateDialog = [](QWidget*, QVariantMap) {};
    services.updateDisplayName = [](QString name) { return AuthService::updateDisplayName(std::move(name)); };
    services.redeemVoucher = [](QString code) {
        return CreditService::instance().redeemVoucher(std::move(code));
    };
    services.reauthenticate = [](QString email, QString password) {
        return AuthClient::instance().reauthenticate(std::move(email), std::move(password));
    };
    services.updatePassword = [](QString password) {
        return AuthClient::instance().updatePassword(std::move(password));
    };
    services.sendEmailVerification = [] { return AuthClient::instance().sendEmailVerification(); };
    services.signInWithGoogle = []() -> QCoro::Task<void> { co_await AuthService::signInWithGoogle(); };
    services.deleteAccount = deleteAndForget;
    return services;
}

} // namespace velantis

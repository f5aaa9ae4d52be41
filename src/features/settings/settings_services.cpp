/*
 * Builds the real SettingsServices by putting each singleton service call behind one of the
 * struct's function slots, so the settings screen reaches the services only through that struct.
 * Two helpers adapt calls whose shape differs from their slot: one turns the synchronous version
 * lookup into a task, the other chains account deletion with dropping the deleted user's stored
 * settings.
 */
#include "features/settings/settings_services.h"

#include <QPointer>
#include <QWidget>

#include "core/account/credit_service.h"
#include "core/account/settings_service.h"
#include "core/app/update_service.h"
#include "core/library/video_storage_service.h"
#include "features/auth/auth_service.h"
#include "features/update/update_prompts.h"
#include "platform/auth_client.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// Fits the synchronous UpdateService::getCurrentVersion into the task type that the
// getCurrentVersion slot requires.
QCoro::Task<QString> installedVersion()
{
    co_return UpdateService::getCurrentVersion();
}

QCoro::Task<void> deleteAndForget()
{
    AuthClient& auth = AuthClient::instance();
    // The user is read before the deletion because afterwards there is no signed-in user to read;
    // with no user at all, a null QString is passed on.
    const std::optional<AuthUser> user = auth.currentUser();
    co_await auth.deleteUser();
    // Reached only when deleteUser completes; if it throws, the exception leaves the task and the
    // settings store keeps the user.
    SettingsService::instance().forgetDeletedUser(user ? user->uid : QString());
}

} // namespace

SettingsServices SettingsServices::product()
{
    SettingsServices services;
    services.currentUser = [] { return AuthClient::instance().currentUser(); };
    services.getUserProfile = [] { return AuthService::getUserProfile(); };
    services.listVideos = [] { return VideoStorageService::instance().listVideos(); };
    services.getCurrentVersion = installedVersion;
    services.checkForUpdate = [] { return UpdateService::check(); };
    services.showUpToDateSnack = [](QWidget* context) { UpdatePrompts::showUpToDateSnack(context); };
    services.showUpdateDialog = [](QWidget* context, QVariantMap info) {
        UpdatePrompts::showUpdateDialog(context, info);
    };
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
    // The sign-in result is awaited and dropped, so the slot stays a Task<void> whatever
    // AuthService::signInWithGoogle returns.
    services.signInWithGoogle = []() -> QCoro::Task<void> { co_await AuthService::signInWithGoogle(); };
    services.deleteAccount = deleteAndForget;
    return services;
}

} // namespace velantis

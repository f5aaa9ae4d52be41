/*
 * Builds the real DashboardServices by filling each function slot with a lambda that forwards to
 * the matching service singleton or static call, moving its string arguments along. The lambdas
 * capture nothing, so the returned struct can be copied freely and outlive this call, and each one
 * reaches its singleton only when it is called, not when it is built. The one-click, create-video
 * and dance bundles come from their own product() factories.
 */
#include "features/dashboard/dashboard_services.h"

#include "core/account/credit_service.h"
#include "core/account/notification_service.h"
#include "core/account/settings_service.h"
#include "core/generation/ai_service.h"
#include "features/auth/auth_service.h"

namespace velantis {

DashboardServices DashboardServices::product()
{
    DashboardServices services;
    services.searchGallery = [](int page, QString query) {
        return AiService::searchGallery(page, std::move(query));
    };
    services.translateToEnglish = [](QString text) { return AiService::translateToEnglish(std::move(text)); };
    services.downloadImage = [](QString address) { return AiService::downloadImage(std::move(address)); };
    services.loadSettings = [](std::optional<QString> userId) {
        return SettingsService::instance().load(std::move(userId));
    };
    // Reads the four values from the settings service at call time, so they reflect whatever the
    // most recent loadSettings left there.
    services.defaults = [] {
        const SettingsService& settings = SettingsService::instance();
        return Defaults{settings.backgroundId(), settings.modelId(), settings.resolution(),
                        settings.generateAudio()};
    };
    // A signed-out state (no current user) gives nullopt; otherwise the user's uid is returned.
    services.currentUserId = []() -> std::optional<QString> {
        const std::optional<AuthUser> user = AuthService::currentUser();
        return user ? std::optional<QString>(user->uid) : std::nullopt;
    };
    services.initUser = [] { return CreditService::instance().initUser(); };
    services.initNotifications = [] { return NotificationService::instance().init(); };
    services.getCredits = [] { return CreditService::instance().getCredits(); };
    services.signOut = [] { return AuthService::signOut(); };
    services.notifications = [] { return NotificationService::instance().notifications(); };
    services.unreadCount = [] { return NotificationService::instance().unreadCount(); };
    services.markAllRead = [] { return NotificationService::instance().markAllRead(); };
    services.refreshNotifications = [] { return NotificationService::instance().refresh(); };
    services.pickImage = [](QWidget* context, FileDialogs::ImageOptions options) {
        return FileDialogs::instance().pickImage(context, options);
    };
    services.oneClick = OneClickServices::product();
    services.createVideo = CreateVideoServices::product();
    services.openFile = [](QWidget* context, QString title, FileDialogs::Filter filter) {
        return FileDialogs::instance().openFile(context, std::move(title), std::move(filter));
    };
    services.dance = DanceTool::Services::product();
    return services;
}

} // namespace velantis

#include "features/dashboard/dashboard_services.h"

#include "core/account/credit_service.h"
#include "core/account/notification_service.h"
#include "core/account/settings_service.h"
#include "features/auth/auth_service.h"

namespace velantis {
namespace {

// The stock-photo library's loading comes with the library itself; until then the first page is
// asked for and nothing loads.
QCoro::Task<void> noGallery(PhotoLibraryTool&)
{
    co_return;
}

} // namespace

DashboardServices DashboardServices::product()
{
    DashboardServices services;
    services.loadGallery = noGallery;
    services.loadSettings = [](std::optional<QString> userId) {
        return SettingsService::instance().load(std::move(userId));
    };
    services.defaults = [] {
        const SettingsService& settings = SettingsService::instance();
        return Defaults{settings.backgroundId(), settings.modelId(), settings.resolution(),
                        settings.generateAudio()};
    };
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
    services.openFile = [](QWidget* context, QString title, FileDialogs::Filter filter) {
        return FileDialogs::instance().openFile(context, std::move(title), std::move(filter));
    };
    services.dance = DanceTool::Services::product();
    return services;
}

} // namespace velantis

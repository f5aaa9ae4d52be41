#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariant>

#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/tools/photo_library/photo_library_tool.h"
#include "ui/screen_state.h"

namespace velantis {

class BannerTool;
class CreateVideoTool;
class DanceTool;
class DashboardScreen;
class ExtractClothingTool;
class FoodTool;
class GenerationOverlay;
class ModalDialog;
class MultiAngleTool;
class NotificationBell;
class NotificationPanel;
class Sidebar;
class TopBar;

// The dashboard's state: the tab shown, the tools (each holding its own fields, kept across tabs),
// and the frame it builds into its screen — sidebar, top bar, content of the tab, the progress
// overlay of a video generation and the notification panel.
//
// Start-up: after the screen's first frame, if it still lives, the first stock-photo page, the
// user's default settings, the credit account's listeners and the notifications start, in that
// order and none awaited (a failure of one is printed and stops nothing), and price-list changes
// are followed: each is applied after the next frame (the create-video length rule, the sidebar's
// tools and prices). Leaving the settings tab through the sidebar reloads the defaults. The state
// goes with its screen (sign-out, locked account); the notification panel goes with it. UI thread only.
class DashboardScreenState final : public ScreenState {
    Q_OBJECT
public:
    DashboardScreenState(DashboardScreen* screen, DashboardServices services);
    ~DashboardScreenState() override;

    // Schedules the start-up for after the first frame.
    void initState();
    QCoro::Task<void> applyDefaultSettings();
    QCoro::Task<void> reloadSettings();

    // A sidebar item's tap: shows `tab`, and reloads the defaults when it leaves the settings tab.
    void selectTab(int tab);
    // What the chips and other links do: shows `tab` without the settings reload.
    void showTab(int tab);

    // Opens the notification panel under the bell, or closes it when it is open. Opening marks every
    // notification read first.
    void showNotificationPanel();
    void dismissNotifPanel();
    QCoro::Task<void> signOut();

    qint64 baseDuration() const;
    qint64 effectiveDuration() const;

    // The content widget of the tab shown.
    QWidget* content() const { return content_; }
    Sidebar* sidebar() const { return sidebar_; }
    TopBar* topBar() const { return topBar_; }
    GenerationOverlay* overlay() const { return overlay_; }

    int selectedTab = 0;
    QPointer<NotificationBell> bellKey;
    QPointer<NotificationPanel> notificationOverlay;

    CreateVideoTool* createVideo;
    PhotoLibraryTool* photoLibrary;
    MultiAngleTool* multiAngle;
    BannerTool* banner;
    FoodTool* food;
    DanceTool* dance;
    ExtractClothingTool* extractClothing;

    const DashboardServices& services() const { return services_; }
    DashboardScreen* screen() const { return screen_; }

protected:
    void sync() override;

private:
    void build();
    PhotoLibraryTool::Hooks photoLibraryHooks();
    void startUp();
    void onConfigChanged();
    void applyConfig();
    QCoro::Task<void> readSidebarBalance();
    QCoro::Task<void> copyDefaults(std::optional<QString> userId);
    void showContent();

    DashboardScreen* screen_;
    DashboardServices services_;
    Sidebar* sidebar_ = nullptr;
    TopBar* topBar_ = nullptr;
    QWidget* contentHost_ = nullptr;
    QWidget* content_ = nullptr;
    int contentTab_ = -1; // the content's own tab (4 for every value that shows the credit store)
    GenerationOverlay* overlay_ = nullptr;
    bool sidebarBalanceStreamed_ = false;
    QPointer<ModalDialog> signOutDialog_;
};

} // namespace velantis

/*
 * Runs the dashboard. The constructor creates every tool with services that open dialogs and snack
 * bars over the screen, reached through a QPointer. build() then assembles the sidebar, top bar,
 * content host and generation overlay and wires them to CreditService, NotificationService and
 * AuthService. Loading waits for initState, which defers startUp until after the first frame.
 * startUp launches each task through startLogged, so one failure stops none of the others. sync()
 * rebuilds the nav items, swaps the content only when the tab's entry changes, and shows or hides
 * the overlay for the create-video tool. The notification panel and sign-out dialog are held by
 * guarded pointers so the destructor can close them.
 */
#include "features/dashboard/dashboard_screen_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/account/credit_service.h"
#include "core/account/notification_service.h"
#include "core/generation/generation_support.h"
#include "features/auth/auth_service.h"
#include "features/dashboard/balance_chip.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_tools.h"
#include "features/dashboard/generation_overlay.h"
#include "features/dashboard/nav_item_view.h"
#include "features/dashboard/nav_items.h"
#include "features/dashboard/notification_panel.h"
#include "features/dashboard/picture_check.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/banner/banner_tool.h"
#include "features/dashboard/tools/create_video/create_video_hooks.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "features/dashboard/tools/extract_clothing/extract_clothing_tool.h"
#include "features/dashboard/tools/food/food_tool.h"
#include "features/dashboard/tools/multi_angle/multi_angle_tool.h"
#include "features/dashboard/tools/photo_library/photo_library_tool.h"
#include "features/dashboard/top_bar.h"
#include "platform/clock.h"
#include "ui/after_frame.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/loading_dialog.h"
#include "ui/overlay_layer.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Fill colour of the sign-out confirm button.
constexpr QRgb kSignOutRed = 0xFFE53935;

// Starts `task` without waiting for it; its failure is printed under `name` and stops nothing.
QCoro::Task<void> startLogged(QCoro::Task<void> task, QString name)
{
    // catch (...) takes every exception, so a failing task only leaves a debug line.
    try {
        co_await std::move(task);
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("Dashboard: ") + name + QStringLiteral(" failed: ") +
                                 describeFailure(std::current_exception()));
    }
}

// The content area's background.
class ContentHost final : public QWidget {
public:
    explicit ContentHost(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dashboardContent"));
    }

protected:
    // Fills the content area behind whatever tab content is shown.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xFA, 0xF9, 0xF7)); }
};

class HorizontalDivider final : public QWidget {
public:
    // A one-pixel line between the top bar and the content, painted in its own colour.
    explicit HorizontalDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xE8, 0xE4, 0xDD)); }
};

} // namespace

DashboardScreenState::DashboardScreenState(DashboardScreen* screen, DashboardServices services)
    : ScreenState(screen), screen_(screen), services_(std::move(services))
{
    // Every service lambda below holds this guarded pointer, so a call made after the screen is
    // gone receives null instead of a dangling widget.
    const QPointer<QWidget> context(screen);
    createVideo = new CreateVideoTool(CreateVideoHooks::forScreen(screen, services_.pickImage),
                                      services_.createVideo, this);
    photoLibrary = new PhotoLibraryTool(photoLibraryHooks(), this);
    // The image tools' pickers refuse at once a file that is no picture, as the create-video tool does.
    const auto checkedPick = [pick = services_.pickImage, context]() {
        // The plain picker always uses the default image options.
        PictureCheck::Pick plain = [pick, context] {
            return pick(context.data(), FileDialogs::ImageOptions{});
        };
        PictureCheck::Refuse refuse = [context](const QString& text) {
            SnackBar::open(context.data(), text, SnackBar::Kind::Red);
        };
        return PictureCheck::checkedPick(std::move(plain), std::move(refuse));
    };
    // One copy serves the multi-angle, banner, food and clothing-extraction tools, so all four
    // share the same pickers and snack bars.
    OneClickServices oneClick = services_.oneClick;
    oneClick.pickImage = checkedPick;
    oneClick.saveFile = [context](QString title, QString proposedName, FileDialogs::Filter filter) {
        return FileDialogs::instance().saveFile(context.data(), std::move(title), std::move(proposedName),
                                                std::move(filter));
    };
    // Success messages stay for 2 seconds, while failures use the snack bar's default duration.
    oneClick.showSuccess = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Green, {}, std::chrono::seconds(2));
    };
    multiAngle = new MultiAngleTool(oneClick, this);
    banner = new BannerTool(oneClick, this);
    food = new FoodTool(oneClick, this);
    DanceTool::Services danceServices = services_.dance;
    danceServices.pickImage = checkedPick;
    // The dance tool's video picker is bound to the screen in the same way as its image picker.
    danceServices.openVideo = [open = services_.openFile, context](QString title,
                                                                   FileDialogs::Filter filter) {
        return open(context.data(), std::move(title), std::move(filter));
    };
    dance = new DanceTool(std::move(danceServices), this);
    extractClothing = new ExtractClothingTool(oneClick, this);
    // Only the create-video tool triggers sync(), which is how the overlay follows its
    // isGenerating and status.
    connect(createVideo, &DashboardTool::changed, this, [this] { sync(); });
    // Runs after every tool exists, because build() ends in sync(), which reads createVideo.
    build();
}

DashboardScreenState::~DashboardScreenState()
{
    // The panel and the dialog lie over the window, not the screen: they must not outlive the dashboard.
    dismissNotifPanel();
    if (ModalDialog* dialog = signOutDialog_.data())
        dialog->reject();
    dance->release();
}

PhotoLibraryTool::Hooks DashboardScreenState::photoLibraryHooks()
{
    const QPointer<QWidget> context(screen_);
    PhotoLibraryTool::Hooks hooks;
    hooks.searchGallery = services_.searchGallery;
    hooks.translateToEnglish = services_.translateToEnglish;
    hooks.downloadImage = services_.downloadImage;
    // Failures appear as red snack bars and chosen pictures as green ones that stay for 4 seconds.
    hooks.showFailure = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Red);
    };
    hooks.showChosen = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Green, {}, std::chrono::seconds(4));
    };
    // Opens a loading dialog and returns its closer. The closer holds the dialog through a
    // QPointer, so calling it after the dialog is gone does nothing.
    hooks.showDownloading = [context]() -> std::function<void()> {
        const QPointer<LoadingDialog> dialog =
            LoadingDialog::showOver(context.data(), QStringLiteral("Đang tải ảnh..."));
        return [dialog] {
            if (dialog)
                dialog->dismiss();
        };
    };
    // Moves the picked picture and its name into the create-video tool in one update, then
    // switches to that tab.
    hooks.choose = [this](QByteArray bytes, QString fileName) {
        createVideo->update([&] {
            createVideo->clothingImage = std::move(bytes);
            createVideo->clothingFileName = std::move(fileName);
        });
        showTab(ToolTab::createVideo);
    };
    return hooks;
}

void DashboardScreenState::build()
{
    sidebar_ = new Sidebar(screen_);
    sidebar_->setUser(AuthService::currentUser());
    // A name set right after registration arrives after the dashboard is shown.
    connect(&AuthService::auth(), &AuthClient::userChanged, this,
            [this] { sidebar_->setUser(AuthService::currentUser()); });
    // A sidebar choice goes through selectTab, which can reload settings; the credit shortcuts use
    // showTab, which never does.
    connect(sidebar_, &Sidebar::itemChosen, this, &DashboardScreenState::selectTab);
    connect(sidebar_, &Sidebar::creditsTapped, this, [this] { showTab(ToolTab::credits); });
    connect(sidebar_, &Sidebar::signOutTapped, this, [this] { signOut(); });

    topBar_ = new TopBar(screen_);
    // Kept as a guarded pointer so showNotificationPanel can tell whether the bell still exists.
    bellKey = topBar_->bell();
    // Starts the bell at the current unread count; later counts come from unreadCountChanged.
    topBar_->bell()->setCount(services_.unreadCount());
    connect(topBar_->bell(), &NotificationBell::tapped, this, &DashboardScreenState::showNotificationPanel);
    connect(topBar_->balanceChip(), &BalanceChip::tapped, this, [this] { showTab(ToolTab::credits); });

    contentHost_ = new ContentHost(screen_);
    auto* contentLayout = new QVBoxLayout(contentHost_);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(topBar_);
    main->addWidget(new HorizontalDivider(screen_));
    main->addWidget(contentHost_, 1);
    // The sidebar takes the left edge, and the column of top bar, divider and content takes the
    // rest.
    auto* frame = new QHBoxLayout(screen_);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(sidebar_);
    frame->addLayout(main, 1);

    overlay_ = new GenerationOverlay(screen_);

    CreditService& credits = CreditService::instance();
    // Setting the flag first keeps the one-off read in readSidebarBalance from overwriting a newer
    // streamed value. Both chips follow the stream.
    connect(&credits, &CreditService::creditsStream, this, [this](int balance) {
        sidebarBalanceStreamed_ = true;
        sidebar_->balanceChip()->setBalance(balance);
        topBar_->balanceChip()->setBalance(balance);
    });
    connect(&NotificationService::instance(), &NotificationService::unreadCountChanged, this,
            [this](int count) { topBar_->bell()->setCount(count); });
    // Started after the stream is connected, so a streamed value that arrives first still wins.
    readSidebarBalance();
    sync();
}

QCoro::Task<void> DashboardScreenState::readSidebarBalance()
{
    // Read once when the dashboard is built; the stream takes over from its first value.
    std::optional<int> balance;
    try {
        // whileShown yields an optional here; an empty one leaves the chip as it is.
        balance = co_await whileShown(services_.getCredits());
    } catch (...) {
        co_return; // 0 stays until the next balance event
    }
    // Only the sidebar chip takes this value; the top bar's chip waits for the stream.
    if (balance && !sidebarBalanceStreamed_)
        sidebar_->balanceChip()->setBalance(*balance);
}

void DashboardScreenState::initState()
{
    // The guarded self makes the callback do nothing if the state is destroyed before the frame.
    AfterFrame::afterNextFrame(screen_, [self = QPointer<DashboardScreenState>(this)] {
        if (self)
            self->startUp();
    });
}

void DashboardScreenState::startUp()
{
    startLogged(photoLibrary->loadGallery(), QStringLiteral("loadGallery"));
    startLogged(applyDefaultSettings(), QStringLiteral("applyDefaultSettings"));
    startLogged(services_.initUser(), QStringLiteral("initUser"));
    startLogged(services_.initNotifications(), QStringLiteral("NotificationService.init"));
    // Config changes are only listened to once start-up has run, after the first frame.
    connect(&CreditService::instance(), &CreditService::configChanges, this,
            &DashboardScreenState::onConfigChanged);
}

// Copies the defaults for the current user; reloadSettings passes no id instead.
QCoro::Task<void> DashboardScreenState::applyDefaultSettings()
{
    co_await copyDefaults(services_.currentUserId());
}

QCoro::Task<void> DashboardScreenState::reloadSettings()
{
    co_await copyDefaults(std::nullopt);
}

QCoro::Task<void> DashboardScreenState::copyDefaults(std::optional<QString> userId)
{
    // When loading yields nothing or false, the tool keeps its current fields.
    if (!co_await whileShown(services_.loadSettings(std::move(userId))))
        co_return;
    const DashboardServices::Defaults defaults = services_.defaults();
    // All four defaults go into the tool in a single update.
    createVideo->update([&] {
        createVideo->backgroundId = defaults.backgroundId;
        createVideo->modelId = defaults.modelId;
        createVideo->resolution = defaults.resolution;
        createVideo->generateAudio = defaults.generateAudio;
    });
}

void DashboardScreenState::onConfigChanged()
{
    // applyConfig waits for the next frame, and runs only if the state still exists by then.
    AfterFrame::afterNextFrame(screen_, [self = QPointer<DashboardScreenState>(this)] {
        if (self)
            self->applyConfig();
    });
    // A change of prices or tools is shown at once, not at whatever repaint comes next.
    screen_->update();
}

void DashboardScreenState::applyConfig()
{
    const qint64 base = CreditService::instance().baseDurationSeconds;
    // Goes through setState so the tool's new base duration takes effect as a state change.
    setState([&] { createVideo->applyBaseDuration(base); });
}

void DashboardScreenState::selectTab(int tab)
{
    const int previous = selectedTab;
    setState([&] { selectedTab = tab; });
    // Leaving the settings tab reloads the settings. For example, settings → credits reloads,
    // while settings → settings or credits → settings does nothing.
    if (previous == ToolTab::settings && tab != ToolTab::settings)
        startLogged(reloadSettings(), QStringLiteral("reloadSettings"));
}

void DashboardScreenState::showTab(int tab)
{
    // Unlike selectTab, never reloads settings, even when leaving the settings tab.
    setState([&] { selectedTab = tab; });
}

qint64 DashboardScreenState::baseDuration() const
{
    return CreditService::instance().baseDurationSeconds;
}

qint64 DashboardScreenState::effectiveDuration() const
{
    // A duration below 1 means none was chosen: 0 gives the base duration, 8 gives 8.
    return createVideo->durationSeconds < 1 ? baseDuration() : createVideo->durationSeconds;
}

void DashboardScreenState::sync()
{
    const CreditService& credits = CreditService::instance();
    // The nav items are rebuilt on every sync from CreditService's current feature items.
    sidebar_->setItems(NavItems::build(credits.featureItems, credits), selectedTab);
    showContent();
    if (createVideo->isGenerating)
        overlay_->show(createVideo->generationStatus, createVideo->elapsedSeconds);
    else
        overlay_->hide();
}

void DashboardScreenState::showContent()
{
    // A tab's content is made when the tab is entered; the tools keep their fields meanwhile. Two
    // values that show the same content (4 and any value without a tool) keep the one shown.
    const DashboardToolEntry& entry = DashboardTools::forTab(selectedTab);
    if (content_ && entry.tab == contentTab_)
        return;
    contentTab_ = entry.tab;
    QWidget* previous = content_;
    // The entry's make builds fresh content for the state; the tools' fields survive the swap
    // because they live in the tools.
    content_ = entry.make(*this);
    contentHost_->layout()->addWidget(content_);
    if (previous) {
        // Hidden at once, because deleteLater only removes it when control returns to the event
        // loop.
        previous->hide();
        previous->deleteLater();
    }
}

void DashboardScreenState::showNotificationPanel()
{
    // A second tap on the bell closes the open panel instead of opening another.
    if (notificationOverlay) {
        dismissNotifPanel();
        return;
    }
    // Marking as read starts before the list is taken, and it still happens if the bell check
    // below stops the panel.
    startLogged(services_.markAllRead(), QStringLiteral("markAllRead"));
    const QList<QVariantMap> notifications = services_.notifications();
    NotificationBell* bell = bellKey.data();
    if (!bell || !bell->isVisible())
        return;
    QWidget* window = screen_->window();
    // Window coordinates, because the panel's parent is the window rather than the screen.
    const QRect bellRect(bell->mapTo(window, QPoint(0, 0)), bell->size());
    auto* panel = new NotificationPanel(window, bellRect, notifications, Clock::instance().now());
    notificationOverlay = panel;
    connect(panel, &NotificationPanel::closeRequested, this, &DashboardScreenState::dismissNotifPanel);
    // A refresh closes the panel first; the new notifications show on the next open.
    connect(panel, &NotificationPanel::refreshRequested, this, [this] {
        dismissNotifPanel();
        startLogged(services_.refreshNotifications(), QStringLiteral("NotificationService.refresh"));
    });
    OverlayLayer::place(panel, OverlayLayer::Level::Panel);
    panel->show();
}

void DashboardScreenState::dismissNotifPanel()
{
    // Works whether the panel exists or not, and always clears the pointer, so it can be called
    // from the destructor and from the toggle.
    if (NotificationPanel* panel = notificationOverlay.data()) {
        panel->hide();
        panel->deleteLater();
    }
    notificationOverlay = nullptr;
}

QCoro::Task<void> DashboardScreenState::signOut()
{
    const ConfirmDialog::Texts texts{QStringLiteral("Đăng xuất?"),
                                     QStringLiteral("Bạn có chắc muốn đăng xuất?"), QStringLiteral("Hủy"),
                                     QStringLiteral("Đăng xuất")};
    // A new dialog for each sign-out, parented to the screen.
    auto* dialog = new ConfirmDialog(screen_, texts);
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    dialog->confirmButton()->setFillColor(QColor::fromRgba(kSignOutRed));
    dialog->cancelButton()->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    // Kept so the destructor can reject a dialog that is still open.
    signOutDialog_ = dialog;
    const std::optional<QVariant> answer = co_await whileShown(ModalDialog::answer(dialog));
    // Only a boolean true goes on; a dismissal or any other answer leaves the user signed in.
    if (!answer || answer->typeId() != QMetaType::Bool || !answer->toBool())
        co_return;
    try {
        co_await services_.signOut();
    } catch (...) {
        // A failed sign-out leaves the user on the dashboard; nothing is shown.
        GenerationSupport::debug(QStringLiteral("Dashboard: sign-out failed: ") +
                                 describeFailure(std::current_exception()));
    }
}

} // namespace velantis

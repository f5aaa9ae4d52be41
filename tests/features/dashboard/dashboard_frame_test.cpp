// The dashboard's frame: which content each tab shows, the sidebar's tools and prices, the
// progress overlay's texts, and the create-video length rule on a price-list change.
#include <QLabel>

#include "core/account/credit_service.h"
#include "features/credits/credit_screen.h"
#include "features/dashboard/balance_chip.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/dashboard_tools.h"
#include "features/dashboard/generation_overlay.h"
#include "features/dashboard/nav_item_view.h"
#include "features/dashboard/nav_items.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "ui/lottie_view.h"

namespace velantis::test {
namespace {

using Frame = DashboardFixture;

// Walks the tabs in a set order, checking each tab's mapping, title and content. The values 13 and
// -1 lie outside the tool range and fall back to the credits store, tab 4.
TEST_F(Frame, EachTabShowsItsContentAndEveryOtherValueTheCreditStore)
{
    open();
    EXPECT_EQ(state().selectedTab, 0);
    EXPECT_EQ(state().content()->objectName(), QStringLiteral("createVideoScroll"));

    const struct {
        int tab;
        int shows; // the table's tab whose content shows
        QString title;
    } cases[] = {
        {1, 1, QStringLiteral("Video Đã Tạo")},   {2, 2, QStringLiteral("Thư Viện Ảnh")},
        {3, 3, QStringLiteral("Cài Đặt")},        {4, 4, QStringLiteral("Nạp Xu")},
        {5, 5, QStringLiteral("Ảnh Xử Lý")},      {6, 6, QStringLiteral("Ảnh Nhiều Góc Độ")},
        {7, 7, QStringLiteral("AI Banner")},      {8, 8, QStringLiteral("AI Food")},
        {9, 9, QStringLiteral("AI Dance Video")}, {10, 10, QStringLiteral("Tách Trang Phục")},
        {11, 11, QStringLiteral("ZED AD")},       {12, 12, QStringLiteral("Workflow Builder")},
        {13, 4, QStringLiteral("Nạp Xu")},        {-1, 4, QStringLiteral("Nạp Xu")},
    };
    // previous is a QPointer, so the checks below can see replaced content become null once it is
    // deleted.
    QPointer<QWidget> previous = state().content();
    int previousShows = 0;
    for (const auto& c : cases) {
        state().showTab(c.tab);
        // settle() runs the old content's deferred delete before the null check below.
        settle();
        EXPECT_EQ(DashboardTools::forTab(c.tab).tab, c.shows) << c.tab;
        // Only the tab mapped to credits gets the embedded-store checks.
        if (c.shows == ToolTab::credits) {
            // The store itself, embedded: no back button.
            const auto* store = qobject_cast<CreditScreen*>(state().content());
            ASSERT_TRUE(store) << c.tab;
            EXPECT_EQ(store->mode(), CreditScreen::Mode::Embedded);
            EXPECT_FALSE(store->findChild<QWidget*>(QStringLiteral("storeBack"))) << c.tab;
        }
        EXPECT_EQ(DashboardTools::forTab(c.tab).title, c.title) << c.tab;
        ASSERT_NE(state().content(), nullptr) << c.tab;
        EXPECT_TRUE(state().content()->isVisible()) << c.tab;
        // A change of mapped tab must have destroyed the old content. Staying on the store (4,
        // then 13, then -1) keeps the very same widget.
        if (c.shows != previousShows)
            EXPECT_TRUE(previous.isNull()) << "entering tab " << c.tab << " makes its content anew";
        else
            EXPECT_EQ(previous.data(), state().content()) << "tab " << c.tab << " keeps the store shown";
        previous = state().content();
        previousShows = c.shows;
    }
}

// Content is rebuilt only on entering a different tab. Tool values live in the state object, so a
// field set before leaving reappears in the rebuilt form.
TEST_F(Frame, ContentIsMadeOnEntryWhileToolsKeepTheirFields)
{
    open();
    state().showTab(ToolTab::settings);
    const QPointer<QWidget> settings = state().content();
    state().showTab(ToolTab::settings);
    EXPECT_EQ(state().content(), settings.data()) << "the tab shown again is not made anew";
    state().showTab(ToolTab::credits);
    const QPointer<QWidget> store = state().content();
    // 13 maps to the credits tab, so the store already shown is kept.
    state().showTab(13);
    EXPECT_EQ(state().content(), store.data()) << "another value of the store keeps the store";
    state().showTab(ToolTab::settings);
    EXPECT_NE(state().content(), settings.data());
    // The replaced settings page is only gone once deferred deletes have run.
    settle();
    EXPECT_TRUE(settings.isNull()) << "the old content goes";

    // The file name is set on the tool state through update(), not on a widget, and must survive
    // the create-video form being rebuilt on return.
    state().createVideo->update([&] { state().createVideo->clothingFileName = QStringLiteral("ao.jpg"); });
    state().showTab(ToolTab::banner);
    state().showTab(ToolTab::createVideo);
    EXPECT_EQ(state().content()->findChild<QLabel*>(QStringLiteral("garmentFileName"))->text(),
              QStringLiteral("ao.jpg"));
}

// Builds one remote feature entry. enabled is a QVariant so cases can pass strings, numbers or
// nothing.
QVariantMap feature(const QString& id, const QVariant& enabled)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("enabled"), enabled}};
}

QStringList labels(const QList<NavItems::Item>& items)
{
    QStringList out;
    for (const NavItems::Item& item : items)
        out.append(item.label);
    return out;
}

// Settings always ends the list, whatever the remote list holds.
TEST(NavItemsTest, TheRemoteListDecidesWhichToolsShowAndInWhichOrder)
{
    CreditService& credits = CreditService::instance();
    const QStringList builtIn{
        QStringLiteral("Tạo Video"), QStringLiteral("Video Đã Tạo"),     QStringLiteral("Thư Viện Ảnh"),
        QStringLiteral("Ảnh Xử Lý"), QStringLiteral("Ảnh Nhiều Góc Độ"), QStringLiteral("AI Banner"),
        QStringLiteral("AI Food"),   QStringLiteral("AI Dance Video"),   QStringLiteral("Tách Trang Phục"),
        QStringLiteral("ZED AD"),    QStringLiteral("Workflow Builder"), QStringLiteral("Cài Đặt")};
    // Without a remote list every built-in tool shows. With one, only entries with a known id and
    // a boolean true enabled show, in list order and duplicates included. For example, workflow
    // and create_video enabled, ai_food false and an unknown id give Workflow Builder, Tạo Video,
    // Cài Đặt. An entry without an id is dropped.
    const struct {
        const char* name;
        std::optional<QList<QVariantMap>> remote;
        QStringList expected;
    } cases[] = {
        {"before the list arrives", std::nullopt, builtIn},
        {"enabled known ids in order",
         QList<QVariantMap>{
             feature(QStringLiteral("workflow"), true), feature(QStringLiteral("create_video"), true),
             feature(QStringLiteral("ai_food"), false), feature(QStringLiteral("no_such_tool"), true)},
         {QStringLiteral("Workflow Builder"), QStringLiteral("Tạo Video"), QStringLiteral("Cài Đặt")}},
        {"only a real boolean true",
         QList<QVariantMap>{feature(QStringLiteral("ai_banner"), QStringLiteral("true")),
                            feature(QStringLiteral("ai_food"), 1),
                            feature(QStringLiteral("ai_dance"), QVariant()),
                            QVariantMap{{QStringLiteral("enabled"), true}}},
         {QStringLiteral("Cài Đặt")}},
        {"empty list", QList<QVariantMap>{}, {QStringLiteral("Cài Đặt")}},
        {"a duplicate shows twice",
         QList<QVariantMap>{feature(QStringLiteral("ai_food"), true),
                            feature(QStringLiteral("ai_food"), true)},
         {QStringLiteral("AI Food"), QStringLiteral("AI Food"), QStringLiteral("Cài Đặt")}},
    };
    for (const auto& c : cases) {
        const QList<NavItems::Item> items = NavItems::build(c.remote, credits);
        EXPECT_EQ(labels(items), c.expected) << c.name;
        // items.last() also relies on the list never being empty, even for an empty remote list.
        EXPECT_EQ(items.last().tab, ToolTab::settings) << c.name;
    }
}

// With the dance 1080p price at 0 and the other prices as they stand, every badge is empty when
// the dashboard opens.
TEST_F(Frame, BadgesShowThePricesOfTheMoment)
{
    CreditService& credits = CreditService::instance();
    credits.danceCostPerSecond1080p = 0;
    open();
    for (NavItemView* view : state().sidebar()->itemViews())
        EXPECT_EQ(view->badgeText(), QString()) << view->item().label.toStdString();

    credits.bannerCost = 15;
    credits.danceCostPerSecond1080p = 25;
    credits.danceCostPerSecond720p = 12;
    credits.videoCost720p = 100;
    // Badges are recomputed only on configChanges. The dance badge takes the 1080p per-second
    // price (25), not the 720p one (12); create video takes videoCost720p.
    emit credits.configChanges();
    settle();
    QMap<QString, QString> badges;
    for (NavItemView* view : state().sidebar()->itemViews())
        badges.insert(view->item().label, view->badgeText());
    EXPECT_EQ(badges.value(QStringLiteral("AI Banner")), QStringLiteral("15xu"));
    EXPECT_EQ(badges.value(QStringLiteral("AI Dance Video")), QStringLiteral("25xu"));
    EXPECT_EQ(badges.value(QStringLiteral("Tạo Video")), QStringLiteral("100xu"));
    EXPECT_EQ(badges.value(QStringLiteral("Cài Đặt")), QString());

    credits.featureItems = QList<QVariantMap>{feature(QStringLiteral("ai_food"), true)};
    emit credits.configChanges();
    settle();
    // One enabled tool plus the settings entry makes two items.
    EXPECT_EQ(state().sidebar()->itemViews().size(), 2) << "a new tool list shows with the change";
}

// A length follows a new base only when it equals 8 or the previous base; any other length counts
// as the user's choice and stays.
TEST_F(Frame, APriceListChangeMovesOnlyALengthAtTheBaseOrAtEight)
{
    CreditService& credits = CreditService::instance();
    open();
    CreateVideoTool& tool = *state().createVideo;
    // Each change sets the base, emits configChanges and lets the tool react.
    const auto change = [&](qint64 base) {
        credits.baseDurationSeconds = base;
        emit credits.configChanges();
        settle();
    };
    change(10);
    EXPECT_EQ(tool.durationSeconds, 10);
    change(12);
    EXPECT_EQ(tool.durationSeconds, 10) << "10 is neither 8 nor the new base";

    tool.durationSeconds = 5;
    // 5 stays through base 9 and then 8 because it never equalled 8 or the base in force before
    // each change.
    change(9);
    change(8);
    EXPECT_EQ(tool.durationSeconds, 5) << "a length the user chose stays";

    tool.durationSeconds = 8;
    change(15);
    EXPECT_EQ(tool.durationSeconds, 15) << "8 follows the base like the default";
    // A duration of 0 falls back to the current base in effectiveDuration().
    tool.durationSeconds = 0;
    EXPECT_EQ(state().effectiveDuration(), 15);
}

// The status's first line is the title and its last line the subtitle; middle lines are dropped.
// Any line break shows the subtitle, even when the last line is empty. Times under a minute read
// in seconds. From 60 on they read as whole minutes plus remaining seconds, e.g. 125 gives 2 phút
// 5s, with no rollover into hours at 3600.
TEST(GenerationOverlayTest, TitleSubtitleAndElapsedTime)
{
    const struct {
        QString status;
        QString title;
        QString subtitle;
        bool subtitleShown;
    } texts[] = {
        {QStringLiteral("Đang tạo video..."), QStringLiteral("Đang tạo video..."), QString(), false},
        {QStringLiteral("Bước 2\nGhép trang phục"), QStringLiteral("Bước 2"),
         QStringLiteral("Ghép trang phục"), true},
        {QStringLiteral("Đầu\ngiữa\ncuối"), QStringLiteral("Đầu"), QStringLiteral("cuối"), true},
        {QStringLiteral("Xong\n"), QStringLiteral("Xong"), QString(), true},
    };
    // isVisibleTo(&overlay) tests the subtitle's own visibility relative to the overlay, whatever
    // is on screen.
    GenerationOverlay overlay(nullptr);
    for (const auto& c : texts) {
        overlay.show(c.status, 0);
        EXPECT_EQ(overlay.titleLabel()->text(), c.title);
        EXPECT_EQ(overlay.subtitleLabel()->text(), c.subtitle);
        EXPECT_EQ(overlay.subtitleLabel()->isVisibleTo(&overlay), c.subtitleShown) << c.status.toStdString();
    }
    const struct {
        qint64 seconds;
        QString text;
    } times[] = {{0, QStringLiteral("0 giây")},
                 {59, QStringLiteral("59 giây")},
                 {60, QStringLiteral("1 phút 0s")},
                 {125, QStringLiteral("2 phút 5s")},
                 {3600, QStringLiteral("60 phút 0s")}};
    for (const auto& c : times)
        EXPECT_EQ(GenerationOverlay::elapsedText(c.seconds), c.text) << c.seconds;
}

// The overlay follows the create-video state's isGenerating flag and covers the dashboard's full
// rect.
TEST_F(Frame, TheOverlayCoversTheWholeWindowSidebarIncludedWhileAVideoIsMade)
{
    open();
    EXPECT_FALSE(state().overlay()->isVisible());
    state().createVideo->update([&] {
        state().createVideo->isGenerating = true;
        state().createVideo->generationStatus = QStringLiteral("Đang tạo\nBước 1");
        state().createVideo->elapsedSeconds = 61;
    });
    settle();
    ASSERT_TRUE(state().overlay()->isVisible());
    EXPECT_EQ(state().overlay()->geometry(), dashboard->rect());
    // 61 seconds reads as 1 phút 1s.
    EXPECT_EQ(state().overlay()->elapsedLabel()->text(), QStringLiteral("1 phút 1s"));
    EXPECT_TRUE(find<LottieView>(QStringLiteral("generationAnimation"))->isLoaded())
        << "the working animation";
    // The veil is drawn over the sidebar: its white turns dark.
    const QImage shot = window->grab().toImage();
    // The point is x 5, y 600 scaled from a 1280 x 800 window, which lies inside the sidebar.
    const QColor sidebarPixel = shot.pixelColor(shot.width() * 5 / 1280, shot.height() * 600 / 800);
    EXPECT_LT(sidebarPixel.lightness(), 100);
    // Nothing behind it takes a tap: what lies under the pointer there is the overlay.
    NavItemView* item = state().sidebar()->itemViews().at(1);
    // childAt returns the topmost widget at the item's centre, so this is the widget a click there
    // would reach.
    QWidget* hit = window->childAt(item->mapTo(window, item->rect().center()));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == state().overlay() || state().overlay()->isAncestorOf(hit));

    state().createVideo->update([&] { state().createVideo->isGenerating = false; });
    settle();
    EXPECT_FALSE(state().overlay()->isVisible());
}

// The sidebar chip takes a single getCredits read at start, while the top-bar chip only follows
// notifications. Rebuilding tabs must not read again, and clicking either chip opens the credits
// tab.
TEST_F(Frame, ChipsReadTheBalanceOnceThenFollowTheStream)
{
    fake.credits = 250;
    // Holding the read lets the test see the chips before the answer arrives.
    fake.hold(QStringLiteral("getCredits"));
    open();
    BalanceChip* sidebarChip = state().sidebar()->balanceChip();
    BalanceChip* topChip = window->findChild<BalanceChip*>(QStringLiteral("topBarBalanceChip"));
    EXPECT_EQ(sidebarChip->text(), QStringLiteral("0 xu")) << "0 until the read returns";
    fake.release(QStringLiteral("getCredits"));
    settle();
    EXPECT_EQ(sidebarChip->text(), QStringLiteral("250 xu"));
    EXPECT_EQ(topChip->text(), QStringLiteral("0 xu")) << "the top bar waits for the stream";
    EXPECT_EQ(fake.calls.count(QStringLiteral("getCredits")), 1);

    CreditService::instance().notifyCredits(180);
    settle();
    EXPECT_EQ(sidebarChip->text(), QStringLiteral("180 xu"));
    EXPECT_EQ(topChip->text(), QStringLiteral("180 xu"));
    for (int tab : {1, 2, 3, 0})
        state().selectTab(tab);
    EXPECT_EQ(fake.calls.count(QStringLiteral("getCredits")), 1) << "no read per rebuild";

    QTest::mouseClick(topChip, Qt::LeftButton);
    EXPECT_EQ(state().selectedTab, ToolTab::credits);
    // Leaving the credits tab between the clicks makes the second click's switch observable.
    state().showTab(0);
    QTest::mouseClick(sidebarChip, Qt::LeftButton);
    EXPECT_EQ(state().selectedTab, ToolTab::credits);
}

// The read is held so the streamed 90 arrives first; the late answer of 250 must not replace it.
TEST_F(Frame, AStreamedBalanceIsNotOverwrittenByALateRead)
{
    fake.credits = 250;
    fake.hold(QStringLiteral("getCredits"));
    open();
    CreditService::instance().notifyCredits(90);
    settle();
    fake.release(QStringLiteral("getCredits"));
    settle();
    EXPECT_EQ(state().sidebar()->balanceChip()->text(), QStringLiteral("90 xu"));
}

// The name falls back from the display name, to the email's part before @, to Người dùng. The
// letter is the name's first letter upper-cased, or U when neither name nor email is present.
TEST(SidebarUserCard, NameAndAvatarFallBackInOrder)
{
    const auto user = [](QString name, QString email) {
        AuthUser u;
        u.uid = QStringLiteral("u");
        u.displayName = std::move(name);
        u.email = std::move(email);
        return std::optional<AuthUser>(u);
    };
    const struct {
        std::optional<AuthUser> user;
        QString name;
        QString letter;
    } cases[] = {
        {user(QStringLiteral("linh tran"), QStringLiteral("a@b.vn")), QStringLiteral("linh tran"),
         QStringLiteral("L")},
        {user(QString(), QStringLiteral("hoa.nguyen@shop.vn")), QStringLiteral("hoa.nguyen"),
         QStringLiteral("H")},
        {user(QString(), QString()), QStringLiteral("Người dùng"), QStringLiteral("U")},
        {std::nullopt, QStringLiteral("Người dùng"), QStringLiteral("U")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sidebar::displayNameOf(c.user), c.name);
        EXPECT_EQ(Sidebar::avatarLetterOf(c.user), c.letter);
    }
}

} // namespace
} // namespace velantis::test

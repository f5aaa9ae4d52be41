// The dashboard with the real services against the sandbox: the tool list and prices follow the
// documents the operator sets, a published notification raises the badge, opening the panel marks
// it read, and a lock while the panel is open leaves nothing behind.
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/account/notification_service.h"
#include "features/auth/auth_gate.h"
#include "features/auth/auth_gate_state.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_app_fixture.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/nav_item_view.h"
#include "features/dashboard/notification_panel.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/top_bar.h"
#include "features/settings/settings_fixture.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "shell/velantis_app.h"
#include "support/sandbox_fixture.h"
#include "support/sandbox_session.h"
#include "support/screenshot.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "ui/snack_bar.h"
#include "ui/window_control.h"

namespace velantis::test {
namespace {

using View = AuthGateState::View;

class DashboardSandbox : public DashboardAppFixture {
protected:
    // Dereferences the dashboard's state with no null check, so it needs the dashboard the fixture
    // opened.
    DashboardScreenState& state() const { return *dashboard()->state(); }
    // Moves the virtual clock by the document client's poll interval so one poll comes due.
    void nextPoll() { clock.advance(DocumentClient::instance().pollInterval()); }
    // Each item is its label, plus a space and its badge when it has one, for example "AI Banner
    // 15xu".
    QStringList sidebarItems() const
    {
        QStringList out;
        for (NavItemView* view : state().sidebar()->itemViews())
            out.append(view->item().label +
                       (view->badgeText().isEmpty() ? QString() : " " + view->badgeText()));
        return out;
    }
};

TEST_F(DashboardSandbox, TheToolOrderAndPricesFollowTheOperatorsDocuments)
{
    ASSERT_TRUE(session.put(
        QStringLiteral("config/credit_costs"),
        QStringLiteral(R"({"bannerCost":{"integerValue":"15"},"foodCost":{"integerValue":"9"}})")));
    // The sidebar follows this list's order, food before banner. ai_dance is disabled, and
    // workflow's enabled is a string rather than a boolean; neither shows. Prices come from
    // credit_costs, and the settings item stays last with no badge.
    ASSERT_TRUE(
        session.put(QStringLiteral("config/features"), QStringLiteral(R"({"items":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"id":{"stringValue":"ai_food"},"enabled":{"booleanValue":true}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"ai_banner"},"enabled":{"booleanValue":true}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"ai_dance"},"enabled":{"booleanValue":false}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"workflow"},"enabled":{"stringValue":"true"}}}}]}}})")));
    nextPoll();
    const QStringList expected{QStringLiteral("AI Food 9xu"), QStringLiteral("AI Banner 15xu"),
                               QStringLiteral("Cài Đặt")};
    // The poll's result arrives asynchronously, so the list is polled until it matches or kWaitMs
    // runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebarItems() == expected; }, test::kWaitMs))
        << sidebarItems().join(", ").toStdString();
}

TEST_F(DashboardSandbox, APublishedNotificationRaisesTheBadgeAndOpeningThePanelReadsIt)
{
    NotificationBell* bell = state().topBar()->bell();
    // Sixty seconds after the virtual now, in ISO form, filled into the %1 of the timestamp field.
    const QString createdAt = clock.now().addSecs(60).toString(Qt::ISODate);
    ASSERT_TRUE(session.put(
        QStringLiteral("notifications/n1"),
        QStringLiteral(R"({"title":{"stringValue":"Giảm giá 50%"},"body":{"stringValue":"Hôm nay"},
                                              "createdAt":{"timestampValue":"%1"}})")
            .arg(createdAt)));
    // Advancing by the refresh interval makes the notification service fetch again and find n1.
    clock.advance(NotificationService::kRefreshInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bell->count() == 1; }, test::kWaitMs));

    QTest::mouseClick(bell, Qt::LeftButton);
    // The count is checked right after the click with no settle, so it must drop as the panel
    // opens.
    EXPECT_EQ(bell->count(), 0) << "the badge goes as the panel opens";
    ASSERT_NE(state().notificationOverlay.data(), nullptr);
    // notifLastRead appearing in the user document shows the mark-read write reached the sandbox.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QJsonObject> user = session.document(QStringLiteral("users/") + uid);
            return user && user->contains(QStringLiteral("notifLastRead"));
        },
        test::kWaitMs));

    // The account is locked while the panel is open: the gate replaces the dashboard, and nothing of
    // the panel stays over the next screen.
    const QPointer<NotificationPanel> panel = state().notificationOverlay.data();
    // The lock reaches the app only at the next poll; the gate's Locked view shows it arrived.
    ASSERT_TRUE(session.documents().lockAccount(uid, true));
    nextPoll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->home()->state()->view() == View::Locked; }, test::kWaitMs));
    // A short wait lets events queued by the swap run before the panel's pointer is checked.
    QTest::qWait(20);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(window.findChild<NotificationPanel*>(), nullptr);
    // The start-up's account transaction can meet the writes above and wait one turn for its retry:
    // let it end with the test, not leak at exit.
    QTest::qWait(100);
    // The start-up's account transaction can still be in flight here, so the test ends only once
    // the HTTP client has no requests left.
    EXPECT_TRUE(QTest::qWaitFor([] { return HttpClient::instance().inFlightCount() == 0; }, test::kWaitMs));
}

TEST_F(DashboardSandbox, TheUserCardFollowsANameSetAfterTheDashboardWasShown)
{
    auto* name = window.findChild<QLabel*>(QStringLiteral("userName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("shop"));
    AuthService::updateDisplayName(QStringLiteral("Lan Anh"));
    // The avatar letter follows too: "L", the first letter of the new name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == QStringLiteral("Lan Anh"); }, test::kWaitMs));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("avatarLetter"))->text(), QStringLiteral("L"));
}

// Deleting the account signs the user out at once, and the sign-in page replaces the dashboard: the
// confirmation shows there.
TEST_F(DashboardSandbox, TheDeletionConfirmationShowsOnTheSignInPageThatFollows)
{
    state().showTab(ToolTab::settings);
    SettingsDriver settings;
    settings.window = &window;
    // The delete row is checked as visible within the window before it is clicked, so the settings
    // page has finished loading.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* row = settings.find<SettingsRow>(QStringLiteral("deleteAccountRow"));
            return row && row->isVisibleTo(&window);
        },
        test::kWaitMs));
    ASSERT_NO_FATAL_FAILURE(settings.clickRow(QStringLiteral("deleteAccountRow")));
    ASSERT_NO_FATAL_FAILURE(settings.press(settings.dialog(QStringLiteral("deleteAccountDialog")),
                                           QStringLiteral("confirmButton")));
    QWidget* confirm = settings.dialog(QStringLiteral("deletePasswordDialog"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        settings.type(confirm, QStringLiteral("deletePassword"), QStringLiteral("secret-pw-1")));
    ASSERT_NO_FATAL_FAILURE(settings.press(confirm, QStringLiteral("confirmButton")));

    // The deletion signs the user out, the gate switches to SignIn, and only then does the snack
    // show, so each is awaited in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->home()->state()->view() == View::SignIn; }, test::kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(&window) != nullptr; }, test::kWaitMs));
    QTest::qWait(50);
    SnackBar* snack = SnackBar::current(&window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Tài khoản đã được xoá"));
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Grey);
    EXPECT_TRUE(snack->isVisible());
    auto* login = window.findChild<LoginScreen*>();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(window.rect().contains(snack->geometry()));
    // Drawn over the page: the bar's grey is where the page would show its light background.
    const QImage shot = window.grab().toImage();
    // The sample point is 12 px inside the bar's right edge at its vertical centre. For a bar 300
    // px wide centred at x 400, that is x 538. Finding the grey there shows the bar is drawn over
    // the sign-in page.
    EXPECT_EQ(shot.pixelColor(snack->geometry().center() + QPoint(snack->width() / 2 - 12, 0)),
              SnackBar::colorOf(SnackBar::Kind::Grey));
    saveScreenshot(shot, QStringLiteral(VELANTIS_SCREENSHOT_DIR), QStringLiteral("deleted_account_sign_in"));
}

} // namespace
} // namespace velantis::test

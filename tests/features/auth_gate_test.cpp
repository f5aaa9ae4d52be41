// The authentication gate against the sandbox: what it shows as the sign-in state and the
// operator's lock flag change, and the exit confirmation.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/account/credit_service.h"
#include "features/auth/auth_gate.h"
#include "features/auth/auth_gate_state.h"
#include "features/auth/error_box.h"
#include "features/auth/locked_screen.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "platform/auth_client.h"
#include "platform/document_client.h"
#include "shell/velantis_app.h"
#include "support/log_capture.h"
#include "support/open_dialogs.h"
#include "support/sandbox_fixture.h"
#include "support/sandbox_session.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/navigator.h"
#include "ui/window_control.h"

namespace velantis {
namespace {

using View = AuthGateState::View;
using namespace std::chrono_literals;

// Reset in SetUp and raised by the update hook installed there, so each test counts only its own
// update checks.
int updateChecks = 0;

// Stands in for the update check: it counts the call and finishes at once with no result.
QCoro::Task<std::optional<QVariantMap>> countUpdateCheck()
{
    ++updateChecks;
    co_return std::nullopt;
}

class AuthGateSandbox : public test::SandboxFixture {
protected:
    // The hooks are installed before startApp builds the gate, and the window control is bound to
    // the fixture's window, which the close test relies on.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        updateChecks = 0;
        AuthGateState::setUpdateHooks({&countUpdateCheck, [](QWidget*, const QVariantMap&) {}});
        WindowControl::instance().initialize(&window);
        CreditService::instance().resetForTest();
    }

    void TearDown() override
    {
        // The virtual clock ends its waits on the next turn of the event loop: let them end.
        QTest::qWait(20);
        for (ConfirmDialog* dialog : test::openDialogs<ConfirmDialog>(window))
            dialog->reject();
        // app is a QPointer, so if the app was already destroyed this deletes null, which does
        // nothing.
        delete app.data();
        WindowControl::instance().reset();
        // Restores the default hooks and resets the credit service, so the next test starts from
        // the defaults.
        AuthGateState::setUpdateHooks(AuthGateState::defaultUpdateHooks());
        CreditService::instance().resetForTest();
    }

    // The viewChanged connection is made after the app is built. seen therefore misses the view
    // the gate starts in, which is why no expected list below begins with Waiting.
    void startApp()
    {
        app = new VelantisApp(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        window.resize(1200, 800);
        window.show();
        // The gate's state is the connection's context, so the lambda is disconnected when that
        // state is destroyed.
        QObject::connect(gate().state(), &AuthGateState::viewChanged, gate().state(),
                         [this](View view) { seen.append(view); });
    }

    AuthGate& gate() const { return *app->home(); }
    View view() const { return gate().state()->view(); }
    // Polls for up to kWaitMs and returns false on timeout, so callers wrap it in ASSERT_TRUE.
    bool waitForView(View wanted) const
    {
        return QTest::qWaitFor([&] { return view() == wanted; }, test::kWaitMs);
    }
    // Lets the lock listener read the document again.
    void nextPoll() { clock.advance(DocumentClient::instance().pollInterval()); }

    // An ASSERT inside a void helper returns only from the helper; the calling test carries on
    // after a failure here.
    void click(const QString& name)
    {
        auto* button = gate().findChild<AppButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Counts the virtual clock's recorded waits of exactly 2000 ms, taken as the delay before the
    // automatic update check.
    long updateDelays() const
    {
        return std::count(clock.waits().begin(), clock.waits().end(), std::chrono::milliseconds(2000));
    }

    sandbox::DocumentService& documents() { return session.documents(); }

    // Declared before scopedClock, so the clock is built first and destroyed last.
    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    QWidget window;
    // Becomes null if the app is destroyed by anything other than TearDown.
    QPointer<VelantisApp> app;
    QList<View> seen;
};

TEST_F(AuthGateSandbox, SpinnerThenSignInThenAccountCheckThenDashboardAndTheLockFollowsTheOperator)
{
    const QString uid =
        session.identity().createUser(QStringLiteral("ada@example.org"), QStringLiteral("secret1"));
    startApp();
    // Checked right after startApp, before any event-loop turn, so the waiting page must be shown
    // synchronously.
    EXPECT_EQ(view(), View::Waiting);
    EXPECT_NE(gate().findChild<QWidget*>("authWaitingPage"), nullptr);
    ASSERT_TRUE(waitForView(View::SignIn));
    ASSERT_NE(qobject_cast<LoginScreen*>(gate().state()->currentPage()), nullptr);

    QTest::keyClicks(gate().findChild<QLineEdit*>("emailInput"), QStringLiteral("ada@example.org"));
    QTest::keyClicks(gate().findChild<QLineEdit*>("passwordInput"), QStringLiteral("secret1"));
    click("signInButton");
    ASSERT_TRUE(waitForView(View::Admitted));
    // No Waiting entry, because seen only records changes made after the connection in startApp.
    EXPECT_EQ(seen, (QList<View>{View::SignIn, View::CheckingLock, View::Admitted}));
    EXPECT_NE(qobject_cast<DashboardScreen*>(gate().state()->currentPage()), nullptr);
    EXPECT_FALSE(CreditService::instance().isLocked);
    // The first admission runs the hook once; the waits below confirm the 2000 ms delay was
    // requested exactly once.
    ASSERT_TRUE(QTest::qWaitFor([] { return updateChecks == 1; }, test::kWaitMs))
        << "the update check runs once";
    EXPECT_EQ(updateDelays(), 1) << "two seconds after the first admission";

    // The operator sets the lock flag. nextPoll advances the virtual clock one poll interval so
    // the listener reads the document again.
    ASSERT_TRUE(documents().lockAccount(uid, true));
    nextPoll();
    ASSERT_TRUE(waitForView(View::Locked)) << "the dashboard goes at the next snapshot";
    EXPECT_TRUE(CreditService::instance().isLocked);
    EXPECT_NE(qobject_cast<LockedScreen*>(gate().state()->currentPage()), nullptr);

    ASSERT_TRUE(documents().lockAccount(uid, false));
    nextPoll();
    ASSERT_TRUE(waitForView(View::Admitted));
    EXPECT_FALSE(CreditService::instance().isLocked);
    // Gives any pending update check a chance to run before asserting that it did not.
    QTest::qWait(20);
    EXPECT_EQ(updateChecks, 1) << "no second automatic update check";
    EXPECT_EQ(updateDelays(), 1);
}

// The back end restarts under a signed-in user (as the hosted service revokes tokens): the lock
// listener's read is refused once, gets a new token and goes on following the operator's flag.
TEST_F(AuthGateSandbox, TheLockListenerOutlivesARestartOfTheBackEnd)
{
    // Captures the log so a failed wait can print every message.
    test::LogCapture log;
    const QString uid = session.signIn(QStringLiteral("flo@example.org"));
    startApp();
    ASSERT_TRUE(waitForView(View::Admitted));

    // After the restart, one poll lets the listener meet the refused read before the lock flag
    // changes.
    ASSERT_TRUE(session.restart());
    nextPoll();
    ASSERT_TRUE(documents().lockAccount(uid, true));
    nextPoll();
    ASSERT_TRUE(waitForView(View::Locked)) << log.messages().join('\n').toStdString();
    ASSERT_TRUE(documents().lockAccount(uid, false));
    nextPoll();
    ASSERT_TRUE(waitForView(View::Admitted));
    // No stream error was logged: the refused read was recovered from without being reported.
    EXPECT_TRUE(log.lineContaining(QStringLiteral("locked stream error")).isEmpty());
    // Same uid as before, so the recovery did not need a new sign-in.
    EXPECT_EQ(AuthClient::instance().currentUser()->uid, uid) << "no new sign-in";
}

TEST_F(AuthGateSandbox, ASignedInUserWithoutAnAccountDocumentIsAdmitted)
{
    const QString uid = session.signIn(QStringLiteral("bo@example.org"));
    // The user has no users/uid document at all. The user was signed in before startApp, so the
    // sign-in page never appears in seen.
    ASSERT_FALSE(session.document("users/" + uid).has_value());
    startApp();
    ASSERT_TRUE(waitForView(View::Admitted));
    EXPECT_EQ(seen, (QList<View>{View::CheckingLock, View::Admitted}));
    EXPECT_FALSE(CreditService::instance().isLocked);
}

TEST_F(AuthGateSandbox, ALockDocumentThatCannotBeReadLetsTheUserThrough)
{
    test::LogCapture log;
    const QString uid = session.signIn(QStringLiteral("cy@example.org"));
    // A 503 on the user's document path makes the lock read fail from the start.
    sandbox::Fault fault;
    fault.status = 503;
    fault.count = 0;
    session.sandbox().injectFault(test::SandboxSession::requestPath("users/" + uid), fault);
    startApp();
    ASSERT_TRUE(waitForView(View::Admitted));
    // The read error is logged and the user is admitted anyway.
    EXPECT_FALSE(log.lineContaining(QStringLiteral("AuthGate: locked stream error: ")).isEmpty())
        << log.messages().join('\n').toStdString();

    // Once an answer was had, a failing stream keeps the last known flag.
    session.sandbox().clearFaults();
    // With the fault cleared, the lock is read and shown; the fault is then put back.
    ASSERT_TRUE(documents().lockAccount(uid, true));
    nextPoll();
    ASSERT_TRUE(waitForView(View::Locked));
    session.sandbox().injectFault(test::SandboxSession::requestPath("users/" + uid), fault);
    // Two failing polls and a short wait must leave the last read flag in force.
    nextPoll();
    nextPoll();
    QTest::qWait(50);
    EXPECT_EQ(view(), View::Locked);
    EXPECT_TRUE(CreditService::instance().isLocked);
}

TEST_F(AuthGateSandbox, SigningOutAndInAsAnotherUserChecksTheLockAgain)
{
    session.signIn(QStringLiteral("dan@example.org"));
    startApp();
    ASSERT_TRUE(waitForView(View::Admitted));

    // The dashboard's sign-out asks first.
    click("signOutButton");
    // Exactly one dialog, named signOutDialog. The sign-out happens only after its confirm button.
    QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->objectName(), QStringLiteral("signOutDialog"));
    QTest::mouseClick(dialogs[0]->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForView(View::SignIn));

    const QString other =
        session.identity().createUser(QStringLiteral("eve@example.org"), QStringLiteral("pw-eve-1"));
    // The second user is locked before signing in. seen is cleared so it holds only this sign-in's
    // views.
    ASSERT_TRUE(documents().lockAccount(other, true));
    seen.clear();
    session.signIn(QStringLiteral("eve@example.org"), QStringLiteral("pw-eve-1"));
    ASSERT_TRUE(waitForView(View::Locked));
    EXPECT_EQ(seen, (QList<View>{View::CheckingLock, View::Locked}));
    EXPECT_TRUE(CreditService::instance().isLocked);
    // Still 1, because the locked user is never admitted and so never triggers an update check.
    EXPECT_EQ(updateChecks, 1) << "admitted once, checked once";

    // The locked page's only action signs out.
    click("signOutButton");
    ASSERT_TRUE(waitForView(View::SignIn));
}

// AuthService signs a locked account out again at once: the sign-in page built after that
// sign-out tells why, and only that one.
TEST_F(AuthGateSandbox, ALockedAccountThatSignsInIsToldWhyOnTheFreshSignInPage)
{
    // Locked before the app starts; the sign-in goes through the page's own fields and button.
    const QString uid =
        session.identity().createUser(QStringLiteral("hal@example.org"), QStringLiteral("pw-hal-1"));
    ASSERT_TRUE(documents().lockAccount(uid, true));
    startApp();
    ASSERT_TRUE(waitForView(View::SignIn));
    // Kept so the wait below can tell a new sign-in page from this one.
    QWidget* first = gate().state()->currentPage();
    QTest::keyClicks(gate().findChild<QLineEdit*>("emailInput"), QStringLiteral("hal@example.org"));
    QTest::keyClicks(gate().findChild<QLineEdit*>("passwordInput"), QStringLiteral("pw-hal-1"));
    click("signInButton");
    // Waits for a sign-in page that differs from the first and is visible.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* page = gate().state()->currentPage();
            return view() == View::SignIn && page != first && page->isVisible();
        },
        test::kWaitMs));
    EXPECT_TRUE(seen.contains(View::CheckingLock));
    // Gives the box's message only when the box exists and is visible within the window; otherwise
    // an empty string.
    const auto shownMessage = [this] {
        auto* box = gate().state()->currentPage()->findChild<ErrorBox*>("errorBox");
        return box && box->isVisibleTo(&window) ? box->message() : QString();
    };
    EXPECT_EQ(shownMessage(),
              QStringLiteral("🔒 Tài khoản của bạn đã bị khóa bởi quản trị viên. Vui lòng liên hệ hỗ trợ."));
    // The new page starts with an empty email field.
    EXPECT_TRUE(gate().state()->currentPage()->findChild<QLineEdit*>("emailInput")->text().isEmpty());

    // Any other sign-out leaves the fresh page empty.
    session.signIn(QStringLiteral("ivy@example.org"));
    ASSERT_TRUE(waitForView(View::Admitted));
    AuthClient::instance().signOut();
    ASSERT_TRUE(waitForView(View::SignIn));
    // Waits for the new page to show, so an empty message is not read before the page is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate().state()->currentPage()->isVisible(); }, test::kWaitMs));
    EXPECT_EQ(shownMessage(), QString());
}

// A sign-in that replaces the user without a sign-out in between: the first user's answer must not
// stand for the second, so the account check shows again.
TEST_F(AuthGateSandbox, ASwitchToAnotherUserWithoutASignOutChecksTheLockAgain)
{
    session.signIn(QStringLiteral("fay@example.org"));
    startApp();
    ASSERT_TRUE(waitForView(View::Admitted));

    const QString other =
        session.identity().createUser(QStringLiteral("gus@example.org"), QStringLiteral("pw-gus-1"));
    ASSERT_TRUE(documents().lockAccount(other, true));
    seen.clear();
    // The second user signs in with no sign-out first; the lock check must run again and lead
    // straight to Locked.
    session.signIn(QStringLiteral("gus@example.org"), QStringLiteral("pw-gus-1"));
    ASSERT_TRUE(waitForView(View::Locked));
    EXPECT_EQ(seen, (QList<View>{View::CheckingLock, View::Locked}))
        << "never the dashboard for the locked user";
}

TEST_F(AuthGateSandbox, TheCloseButtonAsksAndOnlyThoatEndsTheProgram)
{
    startApp();
    ASSERT_TRUE(waitForView(View::SignIn));
    // Closing is blocked by the window control once the sign-in page is up.
    EXPECT_TRUE(WindowControl::instance().isPreventClose());
    // A partial email is typed so the test can check that cancelling keeps the page's state.
    QTest::keyClicks(gate().findChild<QLineEdit*>("emailInput"), QStringLiteral("ada@"));
    QWidget* page = gate().state()->currentPage();

    // close() returns false because the close is refused and the confirm dialog opens instead.
    EXPECT_FALSE(window.close());
    QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    ConfirmDialog* dialog = dialogs[0];
    EXPECT_EQ(dialog->objectName(), QStringLiteral("exitDialog"));
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Thoát ứng dụng?"));
    EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Bạn có muốn thoát Velantis không?"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Ở lại"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Thoát"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(gate().state()->currentPage(), page) << "every screen and its state stay";
    EXPECT_EQ(gate().findChild<QLineEdit*>("emailInput")->text(), QStringLiteral("ada@"));

    // Two presses, two stacked dialogs; "Thoát" in either ends the program.
    window.close();
    window.close();
    dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 2);
    // Confirms in the second of the two stacked dialogs; the first is left open.
    QTest::mouseClick(dialogs[1]->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible()) << "the window was destroyed through the window control";
}

} // namespace
} // namespace velantis

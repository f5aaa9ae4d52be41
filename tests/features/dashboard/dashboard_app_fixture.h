/*
 * Test base that runs the whole application on top of SandboxFixture. SetUp signs a user in,
 * builds a VelantisApp inside a shown window, and waits until the dashboard page is current and
 * the credit service has config subscriptions. A virtual clock is installed through ScopedClock
 * for the fixture's whole life. Subclasses override beforeSignIn(), which runs after the sandbox
 * is up but before the update hooks, sign-in and app creation.
 */
#pragma once

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "features/auth/auth_gate.h"
#include "features/auth/auth_gate_state.h"
#include "features/dashboard/dashboard_screen.h"
#include "shell/velantis_app.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/window_control.h"

namespace velantis::test {

// The whole program in a shown window against the sandbox, a user signed in and the dashboard up with
// its listeners running, on a virtual clock. beforeSignIn() lets a suite point services elsewhere first.
class DashboardAppFixture : public SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(beforeSignIn());
        // The update check always yields nullopt (no update) and its presenter does nothing.
        // TearDown restores the default hooks.
        AuthGateState::setUpdateHooks({&noUpdate, [](QWidget*, const QVariantMap&) {}});
        WindowControl::instance().initialize(&window);
        uid = session.signIn(QStringLiteral("shop@example.org"));
        app = new VelantisApp(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        window.resize(1280, 800);
        window.show();
        // Both waits are bounded by kWaitMs, and either one failing aborts SetUp as a fatal
        // failure.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dashboard() != nullptr; }, test::kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([] { return !CreditService::instance().configSubscriptions().isEmpty(); },
                                    test::kWaitMs));
    }
    void TearDown() override
    {
        // The short wait processes queued events before the app is deleted.
        QTest::qWait(20);
        // app is a QPointer, so an app already destroyed elsewhere makes this a delete of null.
        delete app.data();
        WindowControl::instance().reset();
        AuthGateState::setUpdateHooks(AuthGateState::defaultUpdateHooks());
    }

    virtual void beforeSignIn() {}

    DashboardScreen* dashboard() const
    {
        // Returns null before the app exists, or when the current home page is not a
        // DashboardScreen.
        return app ? qobject_cast<DashboardScreen*>(app->home()->state()->currentPage()) : nullptr;
    }

    VirtualClock clock;
    ScopedClock scopedClock{clock};
    QWidget window;
    QPointer<VelantisApp> app;
    QString uid;

private:
    static QCoro::Task<std::optional<QVariantMap>> noUpdate() { co_return std::nullopt; }
};

} // namespace velantis::test

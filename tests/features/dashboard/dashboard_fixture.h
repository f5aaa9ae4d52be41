/*
 * Test base for dashboard tests without the full application. SetUp applies the light theme and
 * points the assets path at the source tree. open() builds a DashboardScreen from a
 * FakeDashboardServices in a fresh window, and TearDown deletes that window and clears the
 * application style sheet. settle() drains posted events and deferred deletions several times, so
 * chained start-up work and widget replacements finish. state() and find() dereference the
 * dashboard and window, so open() must come first.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/fake_dashboard_services.h"
#include "platform/paths.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"

namespace velantis::test {

// A window holding a dashboard served by recording fakes, on a virtual clock.
class DashboardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
    }
    void TearDown() override
    {
        delete window;
        qApp->setStyleSheet(QString());
    }

    // Builds the dashboard into a shown window; `waitForStart` lets the first frame's start-up run.
    void open(bool waitForStart = true, QSize size = QSize(1280, 800))
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        dashboard = new DashboardScreen(window, fake.services());
        layout->addWidget(dashboard);
        window->resize(size);
        window->show();
        // Failing to expose the window within kWaitMs aborts open() before any settling.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        if (waitForStart)
            settle();
    }

    static void settle()
    {
        // Five rounds also run events posted while earlier ones were handled, and the
        // deleteLater() calls those events cause.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Dereferences the QPointer, so the dashboard must still exist.
    DashboardScreenState& state() const { return *dashboard->state(); }

    template <class T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }

    VirtualClock clock;
    ScopedClock scopedClock{clock};
    FakeDashboardServices fake;
    QWidget* window = nullptr;
    // A QPointer lets a test see the dashboard become null once it is deleted.
    QPointer<DashboardScreen> dashboard;
};

} // namespace velantis::test

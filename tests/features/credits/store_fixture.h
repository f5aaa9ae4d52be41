#pragma once

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "core/theme/app_theme.h"
#include "features/credits/fake_credit_store.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"
#include "ui/navigator.h"

namespace velantis::test {

// A shown window whose navigator has `root` at the bottom, the store's services faked and the
// clock virtual; the QR image and logo hosts are a loopback server (`images`). Prices are those of a
// deployment (video 100 / 150, banner 20, food 10, multi-angle 30, extraction 5) with the built-in plans.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        setDeploymentPrices();
        // QR images and logos from a loopback server that has none: no test reaches the internet.
        HttpClient::instance().setAllowLoopbackHttp(true);
        EnvLoader::instance().parseEnv(
            QStringLiteral("VIETQR_IMAGE_BASE_URL=%1\nVIETQR_API_BASE_URL=%1\n").arg(images.origin()));
    }
    void TearDown() override
    {
        delete window;
        settle();
        qApp->setStyleSheet(QString());
    }

    static void setDeploymentPrices()
    {
        CreditService& credits = CreditService::instance();
        credits.videoCost720p = 100;
        credits.videoCost1080p = 150;
        credits.bannerCost = 20;
        credits.foodCost = 10;
        credits.multiAngleCost = 30;
        credits.extractCost = 5;
        credits.plans = CreditService::builtInPlans();
    }

    void open(QWidget* root, QSize size = QSize(1060, 800))
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(root, window);
        layout->addWidget(navigator);
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <class T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }
    template <class T = QWidget> QList<T*> findAll(const QString& name) const
    {
        return window->findChildren<T*>(name);
    }
    static QString textOf(const QWidget* parent, const QString& name)
    {
        const auto* label = parent->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    VirtualClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScriptedHttpServer images;
    FakeCreditStore fake;
    QWidget* window = nullptr;
    Navigator* navigator = nullptr;
};

} // namespace velantis::test

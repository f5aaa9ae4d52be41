// A banner made through the real services against the sandbox: from a character, a garment and a
// logo it shows in the tool, lands in the gallery and costs the banner's price.
#include <QDir>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/app/env_loader.h"
#include "core/library/image_gallery_service.h"
#include "features/auth/auth_gate.h"
#include "features/auth/auth_gate_state.h"
#include "features/dashboard/dashboard_app_fixture.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/banner/banner_tool.h"
#include "features/dashboard/tools/result_view.h"
#include "platform/paths.h"
#include "shell/velantis_app.h"
#include "support/sandbox_fixture.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/image_task_service.h"
#include "tools/sandbox/sandbox.h"
#include "ui/window_control.h"

namespace velantis::test {
namespace {

// Runs the real app against the sandbox. Documents go to a temporary folder, and the image and
// task services point at the sandbox origin before sign-in.
class OneClickSandbox : public DashboardAppFixture {
protected:
    void beforeSignIn() override
    {
        ASSERT_TRUE(documents.isValid());
        // Documents go to a fresh temporary folder, so the gallery check counts only what this
        // test wrote.
        Paths::setOverride(Paths::Kind::Documents, documents.path());
        // The gallery singleton is reset before and after each test, so no state carries between
        // tests.
        ImageGalleryService::instance().resetForTests();
        // arg() fills every %1 with the same origin, so both services point at the sandbox, the
        // task service under a path beneath it.
        EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=%1\n"
                                                      "ZARVO_BASE_URL=%1/zarvo/api/v1/developer\n"
                                                      "ZARVO_API_KEY=tasks-key\n")
                                           .arg(sandbox->origin()));
    }
    void TearDown() override
    {
        DashboardAppFixture::TearDown();
        ImageGalleryService::instance().resetForTests();
        EnvLoader::instance().resetForTest();
    }

    // Reads the user's credits straight from the sandbox store. It gives nullopt when the user
    // document is missing, so a comparison with 70 fails rather than seeing 0.
    std::optional<qint64> balance() const
    {
        const std::optional<QVariantMap> user = session.fields(QStringLiteral("users/") + uid);
        return user ? std::optional<qint64>(user->value(QStringLiteral("credits")).toLongLong())
                    : std::nullopt;
    }

    QTemporaryDir documents;
};

TEST_F(OneClickSandbox, BannerFromCharacterGarmentAndLogoShowsIsStoredAndCostsItsPrice)
{
    // The banner costs 30 and the balance starts at 100, so a successful run must leave 70.
    ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                            QStringLiteral(R"({"bannerCost":{"integerValue":"30"}})")));
    ASSERT_TRUE(session.put(
        QStringLiteral("users/") + uid,
        QStringLiteral(R"({"credits":{"integerValue":"100"},"initialized":{"booleanValue":true}})")));
    // After the virtual clock moves 5 seconds, the wait below confirms the credit service holds
    // the cost of 30 before the banner starts.
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(QTest::qWaitFor([] { return CreditService::instance().bannerCost == 30; }, test::kWaitMs));

    DashboardScreenState& state = *dashboard()->state();
    state.showTab(ToolTab::banner);
    BannerTool& banner = *state.banner;
    banner.update([&] {
        banner.bannerModelImage = solidPng({60, 90}, Qt::red);
        banner.bannerClothingImage = solidPng({40, 40}, Qt::blue);
        banner.bannerLogoImage = solidPng({20, 20}, Qt::green);
        banner.shopNameController = QStringLiteral("Lan Boutique");
    });
    banner.generateBanner();
    // The status is printed if the wait fails, so a failed generation shows its message.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !banner.isBannerGenerating && banner.bannerResult; }, test::kWaitMs))
        << banner.bannerStatus.toStdString();
    EXPECT_EQ(banner.bannerStatus, QString());
    // 5000 bytes is the banner's size floor in the table tests.
    EXPECT_GT(banner.bannerResult->size(), 5000);

    auto* result = window.findChild<ResultView*>(QStringLiteral("bannerResult"));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(result->hasResult());
    // The image rect is read only once decoding ends; a width over 100 means the picture was laid
    // out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !result->isDecoding(); }, test::kWaitMs));
    EXPECT_GT(result->imageRect().width(), 100);

    // Exactly one file ending in _banner.jpg must appear in the gallery folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QDir(ImageGalleryService::instance().directory())
                       .entryList({QStringLiteral("*_banner.jpg")}, QDir::Files)
                       .size() == 1;
        },
        test::kWaitMs));
    // The balance is polled because the charge lands after the result. On failure the last value
    // is printed, or -1 when the document could not be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance() == 70; }, test::kWaitMs)) << balance().value_or(-1);
}

// A balance that cannot be read is not a short balance of 0: nothing is generated or charged, and the
// status line says what went wrong in the user's words, without the address, service or status.
TEST_F(OneClickSandbox, ABalanceThatCannotBeReadStartsNoBannerAndSaysWhy)
{
    // The balance starts at 100, so "nothing charged" means it stays 100 after every case.
    ASSERT_TRUE(session.put(
        QStringLiteral("users/") + uid,
        QStringLiteral(R"({"credits":{"integerValue":"100"},"initialized":{"booleanValue":true}})")));
    // A port that was listening and is then closed gives an address where connections are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadOrigin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString shown;
    };
    const QString userPath = SandboxSession::requestPath(QStringLiteral("users/") + uid);
    const QString root = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
    // Each case breaks the balance read in one way and names the message the user must see.
    const Case cases[] = {
        {"connection refused", [&] { FirestoreService::instance().setBaseUrlForTest(deadOrigin + root); },
         QStringLiteral("Mất kết nối mạng - kiểm tra internet")},
        {"host not found",
         [&] {
             // The .invalid top-level domain never resolves, which gives a host-not-found failure.
             FirestoreService::instance().setBaseUrlForTest(QStringLiteral("https://velantis-test.invalid") +
                                                            root);
         },
         QStringLiteral("Mất kết nối mạng - kiểm tra internet")},
        {"time-out",
         [&] {
             // The read waits 200 ms while the sandbox delays its answer by 800 ms, so the read
             // times out.
             FirestoreService::instance().setTimeoutsForTest(
                 {std::chrono::milliseconds(200), std::chrono::milliseconds(15000)});
             sandbox::Fault fault;
             fault.delayMs = 800;
             fault.count = 0;
             sandbox->injectFault(userPath, fault);
         },
         QStringLiteral("Hết thời gian chờ - vui lòng thử lại")},
        {"server error",
         [&] {
             sandbox::Fault fault;
             fault.status = 503;
             // A 503 answer with an UNAVAILABLE body stands for a busy server.
             fault.body = R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})";
             fault.count = 0;
             sandbox->injectFault(userPath, fault);
         },
         QStringLiteral("Máy chủ đang bận - vui lòng thử lại sau")},
        {"unreadable answer",
         [&] {
             sandbox::Fault fault;
             fault.malformedJson = true;
             fault.count = 0;
             sandbox->injectFault(userPath, fault);
         },
         QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.")},
    };
    DashboardScreenState& state = *dashboard()->state();
    state.showTab(ToolTab::banner);
    BannerTool& banner = *state.banner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        banner.update([&] {
            banner.bannerModelImage = solidPng({60, 90}, Qt::red);
            banner.bannerClothingImage = solidPng({40, 40}, Qt::blue);
            // The status is cleared for each case, so the wait below sees only this case's
            // message.
            banner.bannerStatus.clear();
        });
        c.arrange();
        // The task count before the press shows that no image task was started.
        const qsizetype tasksBefore = sandbox->service<sandbox::ImageTaskService>()->tasks().size();
        banner.generateBanner();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !banner.bannerStatus.isEmpty(); }, test::kWaitMs));
        EXPECT_EQ(banner.bannerStatus, QStringLiteral("Lỗi: Exception: ") + c.shown);
        EXPECT_FALSE(banner.isBannerGenerating) << "nothing started";
        EXPECT_EQ(sandbox->service<sandbox::ImageTaskService>()->tasks().size(), tasksBefore);
        EXPECT_EQ(balance(), 100) << "nothing charged";
        const QLabel* shown = nullptr;
        // At least one visible status line must carry the message, so it is shown and not just
        // stored.
        for (QLabel* label : dashboard()->findChildren<QLabel*>(QStringLiteral("statusLine"))) {
            if (label->isVisible() && label->text().contains(c.shown))
                shown = label;
        }
        EXPECT_NE(shown, nullptr) << "the status line shows it";
        // The message must carry none of the address, the reserved name, the status code, the
        // service name or the scheme.
        for (const QString& technical :
             {QStringLiteral("127.0.0.1"), QStringLiteral("invalid"), QStringLiteral("503"),
              QStringLiteral("Firestore"), QStringLiteral("http")})
            EXPECT_FALSE(banner.bannerStatus.contains(technical)) << technical.toStdString();
        // The store address and timeouts are restored before the next case, so each case's fault
        // is the only one in play.
        FirestoreService::instance().setBaseUrlForTest(session.documentsBaseUrl());
        FirestoreService::instance().setTimeoutsForTest({});
        // Only the time-out case leaves a delayed answer in flight; 900 ms outlasts its 800 ms
        // delay.
        if (c.shown == QStringLiteral("Hết thời gian chờ - vui lòng thử lại"))
            QTest::qWait(900); // the held answer is given before the sandbox goes
        // Faults are cleared last, so the next case reads the user document normally unless it
        // injects its own fault.
        sandbox->clearFaults();
    }
}

} // namespace
} // namespace velantis::test

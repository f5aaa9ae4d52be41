// What a new sandbox state holds: the operator's configuration documents of a fresh deployment, so
// that a new account gets the sign-up bonus the registration page promises.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/deployment_seed.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/state_file.h"

namespace velantis::sandbox {
namespace {

// Wraps a number in the typed JSON value form, with the integer as a decimal string: 50 becomes
// {"integerValue":"50"}.
QJsonObject integer(qint64 value)
{
    return {{"integerValue", QString::number(value)}};
}

TEST(DeploymentSeed, NewStateHoldsThePricesTheToolListAndThisVersion)
{
    auto sandbox = Sandbox::createDefault();
    // startNew fills the sandbox with the seed documents; no listening server is involved.
    StateFile::startNew(*sandbox);
    const DocumentService& documents = *sandbox->service<DocumentService>();

    const std::optional<QJsonObject> costs = documents.document("config/credit_costs");
    ASSERT_TRUE(costs);
    const struct {
        const char* key;
        qint64 price;
    } prices[] = {
        {"signupBonus", 50},
        {"videoCost720p", 100},
        {"videoCost1080p", 150},
        {"bannerCost", 20},
        {"foodCost", 10},
        {"multiAngleCost", 30},
        {"extractCost", 5},
        {"danceCostPerSecond1080p", 20},
        {"danceCostPerSecond720p", 12},
        {"baseDurationSeconds", 8},
        {"extraSecondCost", 20},
        {"wfRemoveBgCost", 5},
        {"wfExtractClothingCost", 5},
        {"wfAnalyzeCost", 5},
        {"wfFaceSwapCost", 5},
        {"wfAutoPoseCost", 5},
        {"wfTryonCost", 5},
        {"wfGenImageCost", 5},
        {"wfGenVideoCost", 5},
        {"wfEnhanceCost", 5},
        {"wfMultiAngleCost", 5},
    };
    for (const auto& price : prices) {
        SCOPED_TRACE(price.key);
        // Comparing against integer() requires each price to be stored as a string integerValue,
        // not as a double.
        EXPECT_EQ(costs->value(QLatin1String(price.key)).toObject(), integer(price.price));
    }

    const std::optional<QJsonObject> version = documents.document("config/app_version");
    ASSERT_TRUE(version);
    // The seeded latest version is the project version the build was configured with.
    EXPECT_EQ(version->value("latestVersion").toObject().value("stringValue").toString(),
              QStringLiteral(VELANTIS_PROJECT_VERSION));
    // The flag must be the boolean false.
    EXPECT_EQ(version->value("forceUpdate").toObject().value("booleanValue"), false);

    // A reset is empty again: tests that need the documents ask for them.
    sandbox->reset();
    // After reset the seed is gone, so startNew is the only way the documents appear.
    EXPECT_FALSE(sandbox->service<DocumentService>()->document("config/credit_costs"));
}

// The seed above needs no listening sandbox; the program's clients need the running one.
class DeploymentSeedClient : public velantis::test::SandboxFixture {
protected:
    // The clock is declared before scopedClock, so it is built first and destroyed last, and it
    // stays valid while it is installed.
    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
};

// The program's own account set-up against a new state: the bonus, the plans it has built in and
// every dashboard tool enabled.
TEST_F(DeploymentSeedClient, ARegisteredAccountGetsTheBonusThroughTheClient)
{
    // The fixture's sandbox starts from the seed here; without it the client would find no prices.
    StateFile::startNew(*sandbox);
    session.signIn(QStringLiteral("new.user@example.org"));
    CreditService& credits = CreditService::instance();
    // CreditService is a process-wide instance, so state left by earlier tests is cleared first.
    credits.resetForTest();

    test::runTask(credits.initUser());
    // featureItems is filled after initUser completes, so the wait runs events until it appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return credits.featureItems.has_value(); }, velantis::test::kWaitMs));

    // The bonus comes from the seeded signupBonus of 50. It appears three times: in the service,
    // in the user's credits field and as a single transaction of 50.
    EXPECT_EQ(credits.signupBonus, 50);
    EXPECT_EQ(session.fields(session.userDoc()).value_or(QVariantMap()).value("credits"),
              QVariant(qlonglong(50)));
    const QList<QVariantMap> history = session.collection(session.userDoc() + "/transactions");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().value("amount"), QVariant(qlonglong(50)));

    const std::optional<QVariantMap> plans = session.fields("config/plans");
    ASSERT_TRUE(plans);
    QList<QVariantMap> seeded;
    for (const QVariant& plan : plans->value("plans").toList())
        seeded.append(plan.toMap());
    // The plans document must equal builtInPlans, element by element and in order.
    EXPECT_EQ(seeded, CreditService::builtInPlans());

    ASSERT_TRUE(credits.featureItems);
    QStringList enabled;
    for (const QVariantMap& item : *credits.featureItems) {
        // Only items whose enabled value is exactly true are counted. Their ids must match the
        // list below in order.
        if (item.value("enabled") == QVariant(true))
            enabled.append(item.value("id").toString());
    }
    EXPECT_EQ(enabled, (QStringList{"create_video", "video_library", "photo_library", "image_processing",
                                    "multi_angle", "ai_banner", "ai_food", "ai_dance", "extract_clothing",
                                    "pts_ai", "workflow"}));
    credits.resetForTest();
    // Delivers events queued during the test before the fixture is torn down.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace velantis::sandbox

// CreditService's remote configuration: the value kinds each listener accepts, the live changes
// made in the sandbox, the balance and lock sync from the user document, and the price queries.
#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "credit_service_fixture.h"
#include "platform/document_subscription.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "support/variant_match.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// The three configuration documents the service listens to; awaitSnapshot compares these strings
// with each subscription's path, so they must match it exactly.
const QString kCosts = QStringLiteral("config/credit_costs");
const QString kPlans = QStringLiteral("config/plans");
const QString kFeatures = QStringLiteral("config/features");

TEST(CreditServiceParseInt, FollowsTheValueKinds)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    };
    // 9007199254740993 is 2^53 + 1, which no double can hold exactly, so getting it back unchanged
    // shows that a qlonglong input is never passed through a double.
    const Case cases[] = {
        {"integer", qlonglong(42), 42},
        {"negative integer", qlonglong(-7), -7},
        {"large integer", qlonglong(9007199254740993LL), 9007199254740993LL},
        {"real truncated", 150.9, 150},
        {"negative real toward zero", -2.7, -2},
        {"whole real", 30.0, 30},
        {"decimal text", QStringLiteral("200"), 200},
        {"signed text", QStringLiteral("-15"), -15},
        {"text that is no number", QStringLiteral("abc"), std::nullopt},
        {"text with a fraction", QStringLiteral("12.5"), std::nullopt},
        {"empty text", QString(), std::nullopt},
        {"boolean", true, std::nullopt},
        {"null", TypedValueCodec::none(), std::nullopt},
        {"absent", QVariant(), std::nullopt},
        {"list", QVariantList{qlonglong(1)}, std::nullopt},
        {"map", QVariantMap{{"v", qlonglong(1)}}, std::nullopt},
        {"timestamp", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
    };
    // The case name goes into every failure message, so a failing row can be told apart without a
    // parameterized suite.
    for (const Case& c : cases)
        EXPECT_EQ(CreditService::parseInt(c.value), c.expected) << c.name;
}

// One key of config/credit_costs holding one kind of value.
struct CostCase {
    // Field name inside config/credit_costs, spliced into the document body together with
    // typedValue.
    const char* key;
    const char* typedValue;
    // Reads back the field that the key should set, as an optional so that an absent photo-tool
    // price is not mistaken for a zero.
    std::function<std::optional<qint64>(const CreditService&)> read;
    std::optional<qint64> expected;
    // Whether the snapshot should end with one configChanges event and the "Remote costs updated"
    // line; false means the snapshot was abandoned.
    bool event;
};

std::optional<qint64> videoCost720p(const CreditService& s)
{
    return s.videoCost720p;
}
std::optional<qint64> relightCost(const CreditService& s)
{
    // A key written as "pts_relight" is read back under "relight", so the prefix is dropped when
    // the price is stored. A missing entry gives none, so refused kinds show as unset rather than
    // 0.
    return s.ptsToolCosts.contains("relight") ? std::optional<qint64>(s.ptsToolCosts.value("relight"))
                                              : std::nullopt;
}
std::optional<qint64> tryonCost(const CreditService& s)
{
    return s.wfTryonCost;
}

// Lets gtest name each parameter as key=value in failure output instead of printing the struct's
// raw bytes.
void PrintTo(const CostCase& c, std::ostream* os)
{
    *os << c.key << "=" << c.typedValue;
}

class CostValueKinds : public CreditServiceTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostValueKinds, SetOrKeepTheirField)
{
    const CostCase& c = GetParam();
    // The one-field document is built from the row. put returns the fields as decoded, which is
    // the form awaitSnapshot compares against.
    const QVariantMap fields = put(kCosts, QStringLiteral(R"({"%1":%2})").arg(c.key, c.typedValue));
    // Polling starts after the write, so the first snapshot already holds the row's value.
    service().startConfigPolling();
    awaitSnapshot(kCosts, fields);
    EXPECT_EQ(c.read(service()), c.expected);
    EXPECT_EQ(configEvents, c.event ? 1 : 0);
    EXPECT_EQ(console.lines().contains("CreditService: Remote costs updated (realtime)"), c.event);
    // This line is expected in every row, including the try-on text row that raises no event. It
    // therefore shows the defaults left by resetForTest, 8 and 20, and is logged before the
    // workflow prices are read.
    EXPECT_TRUE(console.lines().contains("CreditService: baseDurationSeconds=8, extraSecondCost=20"));
}

// For videoCost720p, any kind other than integer, real or decimal text ends at 0 and still
// announces the change. pts_relight accepts integers only, and other kinds leave the tool absent.
// For wfTryonCost, only text raises no event.
INSTANTIATE_TEST_SUITE_P(
    Table, CostValueKinds,
    ::testing::Values(
        // The eleven first keys: integers, reals (truncated) and decimal texts.
        CostCase{"videoCost720p", R"({"integerValue":"300"})", videoCost720p, 300, true},
        CostCase{"videoCost720p", R"({"doubleValue":150.9})", videoCost720p, 150, true},
        CostCase{"videoCost720p", R"({"stringValue":"200"})", videoCost720p, 200, true},
        CostCase{"videoCost720p", R"({"stringValue":"abc"})", videoCost720p, 0, true},
        CostCase{"videoCost720p", R"({"booleanValue":true})", videoCost720p, 0, true},
        CostCase{"videoCost720p", R"({"nullValue":null})", videoCost720p, 0, true},
        CostCase{"videoCost720p", R"({"timestampValue":"2026-01-01T00:00:00Z"})", videoCost720p, 0, true},
        // Photo-tool prices: integers only.
        CostCase{"pts_relight", R"({"integerValue":"30"})", relightCost, 30, true},
        CostCase{"pts_relight", R"({"doubleValue":30.0})", relightCost, std::nullopt, true},
        CostCase{"pts_relight", R"({"stringValue":"30"})", relightCost, std::nullopt, true},
        // Workflow prices: integers and reals (truncated); null is skipped; any other kind stops the
        // snapshot unannounced.
        CostCase{"wfTryonCost", R"({"integerValue":"50"})", tryonCost, 50, true},
        CostCase{"wfTryonCost", R"({"nullValue":null})", tryonCost, 0, true},
        CostCase{"wfTryonCost", R"({"stringValue":"50"})", tryonCost, 0, false},
        CostCase{"wfTryonCost", R"({"doubleValue":50.0})", tryonCost, 50, true},
        CostCase{"wfTryonCost", R"({"doubleValue":50.7})", tryonCost, 50, true}));

// The workflow prices are applied in the order remove-bg, extract-clothing, analyze, face-swap,
// auto-pose, try-on, gen-image, multi-angle. The text-valued try-on price therefore leaves itself
// and the two prices after it at 0, while everything applied earlier keeps its new value.
TEST_F(CreditServiceTest, WorkflowPriceOfWrongKindKeepsItAndTheLaterOnes)
{
    const QVariantMap fields = put(kCosts, R"({
        "signupBonus":{"integerValue":"100"}, "bannerCost":{"stringValue":"25"},
        "baseDurationSeconds":{"integerValue":"10"}, "extraSecondCost":{"doubleValue":15.5},
        "pts_inpaint":{"integerValue":"7"},
        "wfRemoveBgCost":{"integerValue":"1"}, "wfExtractClothingCost":{"integerValue":"2"},
        "wfAnalyzeCost":{"integerValue":"3"}, "wfFaceSwapCost":{"integerValue":"4"},
        "wfAutoPoseCost":{"integerValue":"5"}, "wfTryonCost":{"stringValue":"50"},
        "wfGenImageCost":{"integerValue":"7"}, "wfMultiAngleCost":{"integerValue":"10"}})");
    service().startConfigPolling();
    awaitSnapshot(kCosts, fields);

    CreditService& s = service();
    EXPECT_EQ(s.signupBonus, 100);
    // bannerCost accepts decimal text, unlike the workflow prices.
    EXPECT_EQ(s.bannerCost, 25);
    EXPECT_EQ(s.baseDurationSeconds, 10);
    // 15.5 is truncated to 15.
    EXPECT_EQ(s.extraSecondCost, 15);
    EXPECT_EQ(s.getPtsToolCost("inpaint"), 7);
    EXPECT_EQ((QList<qint64>{s.wfRemoveBgCost, s.wfExtractClothingCost, s.wfAnalyzeCost, s.wfFaceSwapCost,
                             s.wfAutoPoseCost, s.wfTryonCost, s.wfGenImageCost, s.wfMultiAngleCost}),
              (QList<qint64>{1, 2, 3, 4, 5, 0, 0, 0}));
    // The abandoned snapshot is never announced, even though most of its fields were applied.
    EXPECT_EQ(configEvents, 0);
    // The log shows the values 10 and 15 that were already applied, so it is written before the
    // snapshot stops at the try-on price.
    EXPECT_TRUE(console.lines().contains("CreditService: baseDurationSeconds=10, extraSecondCost=15"));
}

TEST_F(CreditServiceTest, PlanAndFeatureListsOfEveryKind)
{
    // The second plan holds only an id and is still kept, so a plan map needs no other field.
    const QString twoPlans = R"({"plans":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"id":{"stringValue":"p1"},"name":{"stringValue":"Một"},
                               "credits":{"integerValue":"10"},"duration":{"integerValue":"30"}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"p2"}}}}]}}})";
    const QString twoItems = R"({"items":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"id":{"stringValue":"pts_ai"},"enabled":{"booleanValue":true}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"banner"},"enabled":{"booleanValue":false}}}}]}}})";
    struct Case {
        const char* name;
        QString path;
        QString typedFields;
        QStringList ids;  // the plan ids or tool ids afterwards
        bool featuresSet; // featureItems holds a list afterwards
        // Whether exactly one configChanges event and the matching "updated" line are expected.
        bool event;
    };
    // What plans holds after resetForTest and after every refused plans snapshot.
    const QStringList builtIn{"plan_3000", "plan_5000", "plan_7000"};
    // An empty plans list is refused like a non-list, while an empty items list is accepted and
    // sets featureItems to an empty list with an event. A list with any non-map element is refused
    // whole, so its valid first plan is dropped as well.
    const Case cases[] = {
        {"plans: a list of maps", kPlans, twoPlans, {"p1", "p2"}, false, true},
        {"plans: an empty list", kPlans, R"({"plans":{"arrayValue":{}}})", builtIn, false, false},
        {"plans: not a list", kPlans, R"({"plans":{"stringValue":"p1"}})", builtIn, false, false},
        {"plans: an element that is no map", kPlans,
         R"({"plans":{"arrayValue":{"values":[{"mapValue":{"fields":{"id":{"stringValue":"p1"}}}},
                                              {"stringValue":"p2"}]}}})",
         builtIn, false, false},
        {"plans: field absent", kPlans, R"({"other":{"integerValue":"1"}})", builtIn, false, false},
        {"features: a list of maps", kFeatures, twoItems, {"pts_ai", "banner"}, true, true},
        {"features: an empty list", kFeatures, R"({"items":{"arrayValue":{}}})", {}, true, true},
        {"features: not a list", kFeatures, R"({"items":{"mapValue":{}}})", {}, false, false},
        {"features: an element that is no map",
         kFeatures,
         R"({"items":{"arrayValue":{"values":[{"integerValue":"1"}]}}})",
         {},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One shared service instance serves every row, so the service, the event counter and the
        // console are reset per row.
        service().resetForTest();
        configEvents = 0;
        console.clear();
        const QVariantMap fields = put(c.path, c.typedFields);
        service().startConfigPolling();
        awaitSnapshot(c.path, fields);
        QStringList ids;
        // plans is always a list and is read directly; featureItems is optional and is read only
        // when it is set.
        if (c.path == kPlans) {
            for (const QVariantMap& plan : service().plans)
                ids.append(plan.value("id").toString());
        } else if (service().featureItems) {
            for (const QVariantMap& item : *service().featureItems)
                ids.append(item.value("id").toString());
        }
        EXPECT_EQ(ids, c.ids);
        // Plan rows also check that featureItems stays unset.
        EXPECT_EQ(service().featureItems.has_value(), c.featuresSet);
        EXPECT_EQ(configEvents, c.event ? 1 : 0);
        const QString line = c.path == kPlans ? "CreditService: Remote plans updated (realtime)"
                                              : "CreditService: Feature order updated (realtime)";
        EXPECT_EQ(console.lines().contains(line), c.event);
    }
}

TEST_F(CreditServiceTest, BuiltInPlansAreTheThreeOffers)
{
    const QList<QVariantMap> expected{
        {{"id", "plan_3000"},
         {"name", "Gói 3.000 xu"},
         {"credits", qlonglong(3000)},
         {"bonusCredits", qlonglong(0)},
         {"price", qlonglong(199000)},
         {"priceLabel", "199.000₫"},
         {"duration", qlonglong(30)},
         {"description", "3.000 xu / tháng"}},
        {{"id", "plan_5000"},
         {"name", "Gói 5.000 xu"},
         {"credits", qlonglong(5000)},
         {"bonusCredits", qlonglong(399)},
         {"price", qlonglong(349000)},
         {"priceLabel", "349.000₫"},
         {"duration", qlonglong(30)},
         {"description", "5.000 xu / tháng"},
         {"popular", true}},
        {{"id", "plan_7000"},
         {"name", "Gói 7.000 xu"},
         {"credits", qlonglong(7000)},
         {"bonusCredits", qlonglong(699)},
         {"price", qlonglong(499000)},
         {"priceLabel", "499.000₫"},
         {"duration", qlonglong(30)},
         {"description", "7.000 xu / tháng"},
         {"bestValue", true}},
    };
    // Checking each key's value and each map's size means an extra or a missing key in a built-in
    // plan fails too.
    ASSERT_EQ(service().plans.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
            EXPECT_EQ(service().plans[i].value(it.key()), it.value()) << i << " " << it.key().toStdString();
        EXPECT_EQ(service().plans[i].size(), expected[i].size()) << i;
    }
}

TEST_F(CreditServiceTest, UserDocumentSyncsTheBalanceAndTheLock)
{
    struct Case {
        const char* name;
        QString typedFields;
        bool locked;
        // Balances emitted on creditsStream during the row, in order.
        std::vector<int> published;
        // The one expected "Credits synced" log line, or empty when none should appear.
        QString line;
    };
    // Text "1200" and the real 99.9 (giving 99) are accepted for credits. A balance equal to the
    // cached 0 publishes nothing. The lock needs a boolean, so the text "true" leaves it unlocked.
    const Case cases[] = {
        {"credits as text",
         R"({"credits":{"stringValue":"1200"}})",
         false,
         {1200},
         "CreditService: Credits synced from Firestore: 1200 (was 0)"},
        {"credits as a real",
         R"({"credits":{"doubleValue":99.9}})",
         false,
         {99},
         "CreditService: Credits synced from Firestore: 99 (was 0)"},
        {"no credits", R"({"notifLastRead":{"stringValue":"x"}})", false, {}, {}},
        {"credits equal to the cached balance", R"({"credits":{"integerValue":"0"}})", false, {}, {}},
        {"locked",
         R"({"locked":{"booleanValue":true},"credits":{"integerValue":"5"}})",
         true,
         {5},
         "CreditService: Credits synced from Firestore: 5 (was 0)"},
        {"locked as text is not locked", R"({"locked":{"stringValue":"true"}})", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().resetForTest();
        // isLocked starts as the opposite of the expected value, so every row proves the snapshot
        // wrote it. Rows with no boolean locked field therefore show that such a snapshot sets it
        // to false.
        service().isLocked = !c.locked;
        published.clear();
        console.clear();
        const QVariantMap fields = put(session.userDoc(), c.typedFields);
        service().startConfigPolling();
        awaitSnapshot(session.userDoc(), fields);
        EXPECT_EQ(service().isLocked, c.locked);
        EXPECT_EQ(published, c.published);
        if (!c.published.empty()) {
            // The cached balance follows the last value published.
            EXPECT_EQ(service().cachedCredits(), c.published.back());
        }
        // Only the sync lines are compared, so other log output does not affect the row.
        const QStringList synced = console.lines().filter("Credits synced");
        EXPECT_EQ(synced, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
}

TEST_F(CreditServiceTest, ListenersFollowChangesMadeInTheSandbox)
{
    QVariantMap costs = put(kCosts, R"({"bannerCost":{"integerValue":"30"}})");
    QVariantMap plans = put(kPlans, R"({"plans":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"id":{"stringValue":"solo"},"credits":{"integerValue":"100"}}}}]}}})");
    QVariantMap user = put(session.userDoc(), R"({"credits":{"integerValue":"70"},
                                                  "initialized":{"booleanValue":true}})");
    // initUser starts the listeners here without startConfigPolling being called, and the user
    // document's 70 credits are published through creditsStream.
    runTask(service().initUser());
    awaitSnapshot(kCosts, costs);
    awaitSnapshot(kPlans, plans);
    awaitSnapshot(session.userDoc(), user);
    EXPECT_EQ(service().bannerCost, 30);
    ASSERT_EQ(service().plans.size(), 1);
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back(), 70);
    // Only the second round's balances are counted from here on.
    published.clear();
    const int eventsBefore = configEvents;

    // None of these rewrites reaches the service until nextPoll moves the clock.
    costs = put(kCosts, R"({"bannerCost":{"integerValue":"45"},"pts_relight":{"integerValue":"12"}})");
    plans = put(kPlans, R"({"plans":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"id":{"stringValue":"a"}}}},
        {"mapValue":{"fields":{"id":{"stringValue":"b"}}}}]}}})");
    user = put(session.userDoc(), R"({"credits":{"integerValue":"95"},"initialized":{"booleanValue":true},
                                      "locked":{"booleanValue":true}})");
    console.clear();
    nextPoll();
    awaitSnapshot(kCosts, costs);
    awaitSnapshot(kPlans, plans);
    awaitSnapshot(session.userDoc(), user);
    EXPECT_EQ(service().bannerCost, 45);
    EXPECT_EQ(service().getPtsToolCost("relight"), 12);
    ASSERT_EQ(service().plans.size(), 2);
    EXPECT_EQ(service().plans[1].value("id"), QVariant("b"));
    EXPECT_TRUE(service().isLocked);
    EXPECT_EQ(published, std::vector<int>{95});
    // The costs and plans changes add two events; the user document's change adds none.
    EXPECT_EQ(configEvents, eventsBefore + 2);
    EXPECT_TRUE(console.lines().contains("CreditService: Remote costs updated (realtime)"));
    EXPECT_TRUE(console.lines().contains("CreditService: Remote plans updated (realtime)"));

    // A failing stream reports once and keeps listening.
    failNext(kFeatures, 500, 0);
    nextPoll();
    // The error line is awaited on the real event loop, while the clock stays where nextPoll left
    // it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !console.lines().filter("CreditService: features stream error: ").isEmpty(); },
        test::kWaitMs));
    // Without this, the following poll would fail again and the features snapshot would never
    // arrive.
    session.sandbox().clearFaults();
    const QVariantMap features =
        put(kFeatures,
            R"({"items":{"arrayValue":{"values":[{"mapValue":{"fields":{"id":{"stringValue":"food"}}}}]}}})");
    nextPoll();
    awaitSnapshot(kFeatures, features);
    ASSERT_TRUE(service().featureItems.has_value());
    EXPECT_EQ(service().featureItems->size(), 1);
    EXPECT_TRUE(console.lines().contains("CreditService: Feature order updated (realtime)"));
}

TEST_F(CreditServiceTest, ListenersStopWithTheNextStartAndAMissingDocumentChangesNothing)
{
    runTask(service().initUser());
    // One subscription per listened document: costs, plans, features and the user document.
    ASSERT_EQ(service().configSubscriptions().size(), 4);
    // QPointer copies become null once their subscriptions are deleted, which is how the test sees
    // that the restart stopped them.
    const QList<QPointer<DocumentSubscription>> first = service().configSubscriptions();
    service().startConfigPolling();
    for (const QPointer<DocumentSubscription>& old : first)
        EXPECT_TRUE(old.isNull());
    EXPECT_EQ(service().configSubscriptions().size(), 4);
    // None of the configuration documents was written, so the poll leaves the defaults in place:
    // no event, danceCostPerSecond1080p stays 20, and featureItems stays unset.
    nextPoll();
    flush();
    EXPECT_EQ(configEvents, 0);
    EXPECT_EQ(service().danceCostPerSecond1080p, 20);
    EXPECT_FALSE(service().featureItems.has_value());
}

TEST_F(CreditServiceTest, VideoAndNodePrices)
{
    CreditService& s = service();
    s.videoCost1080p = 100;
    s.videoCost720p = 60;
    struct Case {
        const char* resolution;
        qint64 seconds;
        qint64 price;
    };
    // After reset, a price covers 8 seconds and each extra second costs 20. So 15 s at 1080p gives
    // 100 + 7×20 = 240, and 5 s still gives 100. 200 s gives 2080 rather than 100 + 192×20 = 3940,
    // so very long durations are not charged linearly. "4k" and "720" fall back to the 720p price,
    // so "720" at 9 s gives 60 + 20 = 80.
    const Case videos[] = {{"1080p", 8, 100},    {"1080p", 15, 240}, {"1080p", 5, 100},
                           {"1080p", 200, 2080}, {"4k", 8, 60},      {"720", 9, 80}};
    for (const Case& c : videos)
        EXPECT_EQ(s.getVideoCost(c.resolution, c.seconds), c.price) << c.resolution << " " << c.seconds;
    // Without a duration, the base price is charged.
    EXPECT_EQ(s.getVideoCost("720p"), 60);

    const char* const nodes[] = {
        "remove_bg", "extract_clothing", "analyze_clothing", "face_swap", "auto_pose",
        "tryon",     "gen_image",        "gen_video",        "enhance",   "multi_angle"};
    // Paired with nodes by index. The distinct values 11 to 20 make any mixed-up node name show.
    qint64* const fields[] = {&s.wfRemoveBgCost,  &s.wfExtractClothingCost, &s.wfAnalyzeCost,
                              &s.wfFaceSwapCost,  &s.wfAutoPoseCost,        &s.wfTryonCost,
                              &s.wfGenImageCost,  &s.wfGenVideoCost,        &s.wfEnhanceCost,
                              &s.wfMultiAngleCost};
    for (int i = 0; i < 10; ++i)
        *fields[i] = 11 + i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.getWorkflowNodeCost(nodes[i]), 11 + i) << nodes[i];
    // Node names are case-sensitive, and an unknown name costs 0.
    EXPECT_EQ(s.getWorkflowNodeCost("Tryon"), 0);
    // A tool with no configured price costs 0.
    EXPECT_EQ(s.getPtsToolCost("relight"), 0);
}

TEST_F(CreditServiceTest, EnoughCreditsForAnEightSecondVideo)
{
    putCredits(100);
    service().videoCost720p = 100;
    service().videoCost1080p = 150;
    // A price equal to the balance, 100 against 100, counts as enough.
    EXPECT_TRUE(runTask(service().hasEnoughCredits("720p")));
    // 150 is more than the 100 held.
    EXPECT_FALSE(runTask(service().hasEnoughCredits("1080p")));
    EXPECT_EQ(service().cachedCredits(), 100);
    flush();
    // flush delivers anything queued before the check, so a late creditsStream emission would be
    // caught.
    EXPECT_TRUE(published.empty()) << "a balance read publishes nothing";
}

} // namespace
} // namespace velantis::test

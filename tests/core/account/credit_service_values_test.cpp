// CreditService with values that other writers may leave behind: a balance stored as a real number,
// and prices, plans and vouchers at the edges of the integer range.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "credit_service_fixture.h"
#include "platform/app_exception.h"
#include "support/run_task.h"
#include "support/voucher_outcome_print.h"

namespace velantis::test {
namespace {

// A balance stored as a doubleValue is accepted only when it is whole and within range. Such a
// balance is read, charged and written back as an integer. A fractional or out-of-range one makes
// both the read and the charge throw AppException, and the account document and its history stay
// as they were.
TEST_F(CreditServiceTest, BalanceStoredAsARealNumber)
{
    struct Case {
        const char* name;
        const char* credits;        // the typed value of credits
        // The whole real 1e12 is expected to throw, like the fractional 150.5.
        std::optional<int> balance; // none: malformed, the read and the charge throw
    };
    const Case cases[] = {
        {"whole real", R"({"doubleValue":150.0})", 150},
        {"whole real zero", R"({"doubleValue":0.0})", 0},
        {"fractional real", R"({"doubleValue":150.5})", std::nullopt},
        {"whole real beyond the balance range", R"({"doubleValue":1e12})", std::nullopt},
    };
    // At a price of 30, the 150 case is covered and ends at 120 with one history entry and {120}
    // published, while the 0 case is Refused and writes nothing.
    service().bannerCost = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the first case this gives {"credits":{"doubleValue":150.0}}, the typed value set
        // straight into the account document.
        const QString account = QStringLiteral(R"({"credits":%1})").arg(QLatin1String(c.credits));
        putUser(account);
        // History and published are cleared for each case, so each case's counts cover only its
        // own read and charge.
        clearHistory();
        published.clear();
        if (!c.balance) {
            // The document is kept so the throwing calls can be shown to leave it byte for byte as
            // it was.
            const std::optional<QJsonObject> before = session.document(session.userDoc());
            EXPECT_THROW(runTask(service().getCredits()), AppException);
            EXPECT_THROW(runTask(service().deductForBanner("nano-banana-pro", uid)), AppException);
            EXPECT_EQ(session.document(session.userDoc()), before);
            EXPECT_TRUE(history().isEmpty());
            continue;
        }
        EXPECT_EQ(runTask(service().getCredits()), *c.balance);
        const bool covered = *c.balance >= 30;
        EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)),
                  covered ? ChargeOutcome::Paid : ChargeOutcome::Refused);
        flush();
        if (covered) {
            // The value is compared as a qlonglong, so a balance written back as a real would fail
            // this check.
            EXPECT_EQ(userFields().value("credits"), QVariant(qlonglong(*c.balance - 30)))
                << "written back as an integer";
            EXPECT_EQ(history().size(), 1);
            EXPECT_EQ(published, std::vector<int>{*c.balance - 30});
        } else {
            EXPECT_TRUE(history().isEmpty());
        }
    }
}

// These bounds are the extreme prices the cases below feed in.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Extreme remote prices never wrap around to a small or negative charge: the deduction is refused
// and the account stays as it was.
TEST_F(CreditServiceTest, ExtremePricesAreRefusedNeverWrapped)
{
    struct Case {
        const char* name;
        std::function<void(CreditService&)> configure;
        // The flag selects deductForDance or deductForVideo, both at "1080p".
        bool dance; // a dance video at 1080p, else a created video at 1080p
        int seconds;
        // When set, the test checks getVideoCost first. The dance cases leave it empty and check
        // only the refusal.
        std::optional<qint64> videoPrice; // getVideoCost for the created video
    };
    constexpr qint64 k1e17 = 100000000000000000LL;
    // Every video case but one expects getVideoCost to return kMax rather than a wrapped value.
    // The "extra second cost at the minimum" case expects kMin + 100, a price below zero, and its
    // charge must still be Refused.
    const Case cases[] = {
        {"extra second cost 1e17", [](CreditService& s) { s.extraSecondCost = k1e17; }, false, 107, kMax},
        {"extra second cost at the maximum", [](CreditService& s) { s.extraSecondCost = kMax; }, false, 9,
         kMax},
        {"base price at the maximum", [](CreditService& s) { s.videoCost1080p = kMax; }, false, 12, kMax},
        {"base length at the minimum",
         [](CreditService& s) {
             s.baseDurationSeconds = kMin;
             s.extraSecondCost = k1e17;
         },
         false, 8, kMax},
        {"extra second cost at the minimum", [](CreditService& s) { s.extraSecondCost = kMin; }, false, 12,
         kMin + 100},
        {"dance rate 1e17 for 100 s", [](CreditService& s) { s.danceCostPerSecond1080p = k1e17; }, true, 100,
         std::nullopt},
        {"dance rate at the maximum", [](CreditService& s) { s.danceCostPerSecond1080p = kMax; }, true, 2,
         std::nullopt},
        {"dance rate at the minimum", [](CreditService& s) { s.danceCostPerSecond1080p = kMin; }, true, 3,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prices are reset for each case, so one case's extreme value never carries into the
        // next. The base price of 100 is set before configure, so the "base price at the maximum"
        // case can replace it.
        service().resetForTest();
        service().videoCost1080p = 100;
        c.configure(service());
        putCredits(1000);
        clearHistory();
        published.clear();
        if (c.videoPrice) {
            EXPECT_EQ(service().getVideoCost("1080p", c.seconds), *c.videoPrice);
        }
        // Every charge is expected to be Refused against a balance of 1000, even where the
        // computed price is negative.
        const ChargeOutcome charged =
            c.dance ? runTask(service().deductForDance(c.seconds, "1080p", uid))
                    : runTask(service().deductForVideo("1080p", c.seconds, "kling-3.0-video", uid));
        EXPECT_EQ(charged, ChargeOutcome::Refused);
        flush();
        // A refusal must leave the balance at 1000, add no history entry and publish nothing.
        EXPECT_EQ(storedCredits(), 1000);
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(published.empty());
    }
}

// A plan or voucher whose amount would pass kMax is not applied and credits nothing. A voucher
// whose usedCount already sits at kMax still redeems, and its count stays at kMax.
TEST_F(CreditServiceTest, ExtremePlansAndVouchersCreditNothing)
{
    putCredits(1000);
    // The fields are kept so the plan purchases below can be shown to leave membershipPlan
    // unchanged.
    const QVariantMap before = userFields();
    // The plan "huge" adds a bonus of 1 on top of credits of kMax. The plan "forever" has a
    // duration of 1e17.
    service().plans = {
        QVariantMap{{"id", "huge"},
                    {"name", "Huge"},
                    {"credits", qlonglong(kMax)},
                    {"bonusCredits", qlonglong(1)},
                    {"price", qlonglong(1000)},
                    {"priceLabel", "1.000₫"},
                    {"duration", qlonglong(30)}},
        QVariantMap{{"id", "forever"},
                    {"name", "Forever"},
                    {"credits", qlonglong(10)},
                    {"price", qlonglong(1000)},
                    {"priceLabel", "1.000₫"},
                    {"duration", qlonglong(100000000000000000LL)}},
    };
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("huge", "tx-1", uid)), PlanPurchase::NotApplied);
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("forever", "tx-2", uid)), PlanPurchase::NotApplied);

    // The arg call writes kMax as the decimal string that integerValue holds.
    ASSERT_TRUE(session.put("vouchers/big", QStringLiteral(R"({"code":{"stringValue":"BIG"},
        "isActive":{"booleanValue":true},"discountCredits":{"integerValue":"%1"}})")
                                                .arg(kMax)));
    // The redemption fails with the message shown here, and nothing is credited.
    EXPECT_EQ(runTask(service().redeemVoucher("big")),
              VoucherOutcome::failed(QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.")));
    ASSERT_TRUE(session.put("vouchers/endless", QStringLiteral(R"({"code":{"stringValue":"ENDLESS"},
        "isActive":{"booleanValue":true},"discountCredits":{"integerValue":"5"},
        "usedCount":{"integerValue":"%1"}})")
                                                    .arg(kMax)));
    EXPECT_EQ(runTask(service().redeemVoucher("endless")), VoucherOutcome::redeemed())
        << "an unlimited voucher";
    EXPECT_EQ(session.fields("vouchers/endless")->value("usedCount"), QVariant(qlonglong(kMax)))
        << "the count stays at its ceiling";
    flush();
    // Only the "endless" voucher lands, so 1000 + 5 = 1005.
    EXPECT_EQ(storedCredits(), 1005);
    EXPECT_EQ(userFields().value("membershipPlan"), before.value("membershipPlan"));
    // That single entry is the "endless" voucher's.
    EXPECT_EQ(history().size(), 1);
}

// A negative remote price, length or bonus is malformed: each key keeps its field, and the keys after
// it are still read.
TEST_F(CreditServiceTest, NegativeRemotePricesAreIgnoredByKind)
{
    using Field = qint64 CreditService::*;
    // Each case sets one malformed remote value and lists the fields that must keep or take a
    // value afterwards.
    struct Case {
        const char* name;
        const char* typedFields;                    // the costs document
        std::vector<std::pair<Field, qint64>> kept; // fields and the values they keep
        // The flag tells whether the costs document must raise exactly one config event. Every
        // case here expects one, even when the only field in it is kept.
        bool event;
    };
    // A negative value is rejected whether it comes as an integer, as text ("-100") or as a real
    // (-12.5). A key after a rejected one is still read: foodCost becomes 12, and wfGenImageCost
    // goes from 7 to 70.
    const Case cases[] = {
        {"signupBonus",
         R"({"signupBonus":{"integerValue":"-50"}})",
         {{&CreditService::signupBonus, 50}},
         true},
        {"bannerCost", R"({"bannerCost":{"integerValue":"-500"}})", {{&CreditService::bannerCost, 20}}, true},
        {"videoCost720p as text",
         R"({"videoCost720p":{"stringValue":"-100"}})",
         {{&CreditService::videoCost720p, 100}},
         true},
        {"dance rate as a real",
         R"({"danceCostPerSecond720p":{"doubleValue":-12.5}})",
         {{&CreditService::danceCostPerSecond720p, 15}},
         true},
        {"baseDurationSeconds",
         R"({"baseDurationSeconds":{"integerValue":"-8"}})",
         {{&CreditService::baseDurationSeconds, 10}},
         true},
        {"extraSecondCost",
         R"({"extraSecondCost":{"integerValue":"-20"},"foodCost":{"integerValue":"12"}})",
         {{&CreditService::extraSecondCost, 25}, {&CreditService::foodCost, 12}},
         true},
        {"workflow price",
         R"({"wfTryonCost":{"integerValue":"-40"},"wfGenImageCost":{"integerValue":"70"}})",
         {{&CreditService::wfTryonCost, 40}, {&CreditService::wfGenImageCost, 70}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().resetForTest();
        CreditService& s = service();
        // These presets differ from the document's valid values, so a kept field can be told apart
        // from one that was read.
        s.signupBonus = 50;
        s.bannerCost = 20;
        s.videoCost720p = 100;
        s.danceCostPerSecond720p = 15;
        s.baseDurationSeconds = 10;
        s.extraSecondCost = 25;
        s.wfTryonCost = 40;
        s.wfGenImageCost = 7;
        s.ptsToolCosts.insert("relight", 30);
        // The event count is reset here, so each case counts only the events raised by its own
        // document.
        configEvents = 0;
        const QVariantMap fields = put(QStringLiteral("config/credit_costs"), QLatin1String(c.typedFields));
        service().startConfigPolling();
        // The checks wait until the snapshot of the fields just put has arrived. Only then do they
        // run against the polled values.
        awaitSnapshot(QStringLiteral("config/credit_costs"), fields);
        for (const auto& [field, value] : c.kept)
            EXPECT_EQ(s.*field, value);
        EXPECT_EQ(configEvents, c.event ? 1 : 0);
    }

    // A photo-tool price: integers only, so a negative one leaves the entry (and never sets one).
    service().resetForTest();
    // relight keeps 30 against -30, and no entry is made for inpaint from its -1.
    service().ptsToolCosts.insert("relight", 30);
    const QVariantMap photo =
        put(QStringLiteral("config/credit_costs"),
            QStringLiteral(R"({"pts_relight":{"integerValue":"-30"},"pts_inpaint":{"integerValue":"-1"}})"));
    service().startConfigPolling();
    awaitSnapshot(QStringLiteral("config/credit_costs"), photo);
    EXPECT_EQ(service().getPtsToolCost("relight"), 30);
    EXPECT_FALSE(service().ptsToolCosts.contains("inpaint"));

    // The fault seen: a banner price of -500 turned a balance of 0 into 500.
    service().resetForTest();
    // The account starts at 0, so a negative price that was applied would raise the balance.
    putCredits(0);
    const QVariantMap banner = put(QStringLiteral("config/credit_costs"),
                                   QStringLiteral(R"({"bannerCost":{"integerValue":"-500"}})"));
    service().startConfigPolling();
    awaitSnapshot(QStringLiteral("config/credit_costs"), banner);
    // After resetForTest the banner price is 0, and -500 leaves it at 0.
    EXPECT_EQ(service().bannerCost, 0);
    runTask(service().deductForBanner("nano-banana-pro", uid));
    // Only the stored balance is checked, not the outcome of the charge.
    EXPECT_EQ(storedCredits(), 0);
}

// Prices are tested for their sign before a real is truncated (seen: -0.5 became 0, a free tool), and
// a real workflow price is read like the others, the prices after it too, with the change signalled.
TEST_F(CreditServiceTest, PricesTestTheSignBeforeTruncating)
{
    using Field = qint64 CreditService::*;
    struct Case {
        const char* name;
        const char* typedFields;
        std::vector<std::pair<Field, qint64>> expected;
    };
    // A real price is read only when it is zero or above, and then truncated: 5.5 becomes 5, 12.9
    // becomes 12 and 8.0 becomes 8. The -0.5 case keeps 20 rather than becoming 0.
    const Case cases[] = {
        {"-5", R"({"bannerCost":{"integerValue":"-5"}})", {{&CreditService::bannerCost, 20}}},
        {"-5 as a real", R"({"bannerCost":{"doubleValue":-5.0}})", {{&CreditService::bannerCost, 20}}},
        {"-0.5", R"({"bannerCost":{"doubleValue":-0.5}})", {{&CreditService::bannerCost, 20}}},
        {"5.5", R"({"bannerCost":{"doubleValue":5.5}})", {{&CreditService::bannerCost, 5}}},
        {"workflow -0.5, then a whole one",
         R"({"wfTryonCost":{"doubleValue":-0.5},"wfGenImageCost":{"integerValue":"70"}})",
         {{&CreditService::wfTryonCost, 40}, {&CreditService::wfGenImageCost, 70}}},
        {"workflow 12.9, then a whole one",
         R"({"wfFaceSwapCost":{"integerValue":"3"},"wfTryonCost":{"doubleValue":12.9},)"
         R"("wfGenImageCost":{"integerValue":"70"},"wfMultiAngleCost":{"doubleValue":8.0}})",
         {{&CreditService::wfFaceSwapCost, 3},
          {&CreditService::wfTryonCost, 12},
          {&CreditService::wfGenImageCost, 70},
          {&CreditService::wfMultiAngleCost, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().resetForTest();
        CreditService& s = service();
        s.bannerCost = 20;
        s.wfTryonCost = 40;
        s.wfGenImageCost = 7;
        configEvents = 0;
        // The console is cleared so the "Remote costs updated" line must come from this case's
        // document.
        console.clear();
        const QVariantMap fields = put(QStringLiteral("config/credit_costs"), QLatin1String(c.typedFields));
        service().startConfigPolling();
        awaitSnapshot(QStringLiteral("config/credit_costs"), fields);
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(s.*field, value);
        // One event is expected even in the "-5" cases, where bannerCost keeps its preset.
        EXPECT_EQ(configEvents, 1);
        EXPECT_TRUE(console.lines().contains("CreditService: Remote costs updated (realtime)"));
    }
}

// A plan with a negative amount is malformed: buying it is refused as for a plan missing a field,
// and nothing is credited, charged or marked.
TEST_F(CreditServiceTest, PlansWithNegativeAmountsAreRefused)
{
    // The key "price" appears twice, as an integer and then as the real -1.0.
    const std::pair<const char*, QVariant> cases[] = {
        {"credits", qlonglong(-1000)},
        {"bonusCredits", qlonglong(-399)},
        {"duration", qlonglong(-30)},
        {"price", qlonglong(-349000)},
        {"price", -1.0},
    };
    // Every case reuses "tx-1", which works only because a refused purchase writes no bank
    // transaction.
    putCredits(100);
    const QVariantMap before = userFields();
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        // The base plan is well formed, and insert replaces exactly one of its keys with the
        // negative value.
        QVariantMap plan{{"id", "bad"},
                         {"name", "Bad"},
                         {"credits", qlonglong(5000)},
                         {"bonusCredits", qlonglong(399)},
                         {"price", qlonglong(349000)},
                         {"priceLabel", "349.000₫"},
                         {"duration", qlonglong(30)}};
        plan.insert(QLatin1String(key), value);
        EXPECT_FALSE(CreditService::planTerms(plan));
        service().plans = {plan};
        // A malformed plan makes the purchase throw AppException. The overflowing plans above
        // return NotApplied instead.
        EXPECT_THROW(runTask(service().purchaseMonthlyPlan("bad", "tx-1", uid)), AppException);
    }
    // These checks cover every case together: the user fields, the history, the published balances
    // and bank_transactions/tx-1 are all untouched.
    flush();
    EXPECT_EQ(userFields(), before);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(session.fields("bank_transactions/tx-1"));
    // Every built-in plan passes planTerms, so the sign checks reject none of them.
    for (const QVariantMap& plan : CreditService::builtInPlans())
        EXPECT_TRUE(CreditService::planTerms(plan)) << plan.value("id").toString().toStdString();
}

} // namespace
} // namespace velantis::test

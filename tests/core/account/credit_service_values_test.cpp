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

namespace velantis::test {
namespace {

TEST_F(CreditServiceTest, BalanceStoredAsARealNumber)
{
    struct Case {
        const char* name;
        const char* credits;        // the typed value of credits
        std::optional<int> balance; // none: malformed, the read and the charge throw
    };
    const Case cases[] = {
        {"whole real", R"({"doubleValue":150.0})", 150},
        {"whole real zero", R"({"doubleValue":0.0})", 0},
        {"fractional real", R"({"doubleValue":150.5})", std::nullopt},
        {"whole real beyond the balance range", R"({"doubleValue":1e12})", std::nullopt},
    };
    service().bannerCost = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString account = QStringLiteral(R"({"credits":%1})").arg(QLatin1String(c.credits));
        putUser(account);
        clearHistory();
        published.clear();
        if (!c.balance) {
            const std::optional<QJsonObject> before = session.document(session.userDoc());
            EXPECT_THROW(runTask(service().getCredits()), AppException);
            EXPECT_THROW(runTask(service().deductForBanner("nano-banana-pro", uid)), AppException);
            EXPECT_EQ(session.document(session.userDoc()), before);
            EXPECT_TRUE(history().isEmpty());
            continue;
        }
        EXPECT_EQ(runTask(service().getCredits()), *c.balance);
        const bool covered = *c.balance >= 30;
        EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)), covered);
        flush();
        if (covered) {
            EXPECT_EQ(userFields().value("credits"), QVariant(qlonglong(*c.balance - 30)))
                << "written back as an integer";
            EXPECT_EQ(history().size(), 1);
            EXPECT_EQ(published, std::vector<int>{*c.balance - 30});
        } else {
            EXPECT_TRUE(history().isEmpty());
        }
    }
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Extreme remote prices never wrap around to a small or negative charge: the deduction is refused
// and the account stays as it was.
TEST_F(CreditServiceTest, ExtremePricesAreRefusedNeverWrapped)
{
    struct Case {
        const char* name;
        std::function<void(CreditService&)> configure;
        bool dance; // a dance video at 1080p, else a created video at 1080p
        int seconds;
        std::optional<qint64> videoPrice; // getVideoCost for the created video
    };
    constexpr qint64 k1e17 = 100000000000000000LL;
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
        service().resetForTest();
        service().videoCost1080p = 100;
        c.configure(service());
        putCredits(1000);
        clearHistory();
        published.clear();
        if (c.videoPrice) {
            EXPECT_EQ(service().getVideoCost("1080p", c.seconds), *c.videoPrice);
        }
        const bool charged =
            c.dance ? runTask(service().deductForDance(c.seconds, "1080p", uid))
                    : runTask(service().deductForVideo("1080p", c.seconds, "kling-3.0-video", uid));
        EXPECT_FALSE(charged);
        flush();
        EXPECT_EQ(storedCredits(), 1000);
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(published.empty());
    }
}

TEST_F(CreditServiceTest, ExtremePlansAndVouchersCreditNothing)
{
    putCredits(1000);
    const QVariantMap before = userFields();
    service().plans = {
        QVariantMap{{"id", "huge"},
                    {"name", "Huge"},
                    {"credits", qlonglong(kMax)},
                    {"bonusCredits", qlonglong(1)},
                    {"duration", qlonglong(30)}},
        QVariantMap{{"id", "forever"},
                    {"name", "Forever"},
                    {"credits", qlonglong(10)},
                    {"duration", qlonglong(100000000000000000LL)}},
    };
    EXPECT_FALSE(runTask(service().purchaseMonthlyPlan("huge")));
    EXPECT_FALSE(runTask(service().purchaseMonthlyPlan("forever")));

    ASSERT_TRUE(session.put("vouchers/big", QStringLiteral(R"({"code":{"stringValue":"BIG"},
        "isActive":{"booleanValue":true},"discountCredits":{"integerValue":"%1"}})")
                                                .arg(kMax)));
    EXPECT_EQ(runTask(service().redeemVoucher("big")), QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại."));
    ASSERT_TRUE(session.put("vouchers/endless", QStringLiteral(R"({"code":{"stringValue":"ENDLESS"},
        "isActive":{"booleanValue":true},"discountCredits":{"integerValue":"5"},
        "usedCount":{"integerValue":"%1"}})")
                                                    .arg(kMax)));
    EXPECT_EQ(runTask(service().redeemVoucher("endless")), std::nullopt) << "an unlimited voucher";
    EXPECT_EQ(session.fields("vouchers/endless")->value("usedCount"), QVariant(qlonglong(kMax)))
        << "the count stays at its ceiling";
    flush();
    EXPECT_EQ(storedCredits(), 1005);
    EXPECT_EQ(userFields().value("membershipPlan"), before.value("membershipPlan"));
    EXPECT_EQ(history().size(), 1);
}

} // namespace
} // namespace velantis::test

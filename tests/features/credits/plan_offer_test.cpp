// A plan is offered by the store exactly when a purchase of it can credit: the store's test and the
// purchase's are one, over every shape a remote plan list may hold.
#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

#include "core/account/credit_service.h"
#include "features/credits/plan_card.h"
#include "platform/app_exception.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"

namespace velantis::test {
namespace {

// Signs a user in on a sandbox and sets up their credit record, so purchases have an account to
// credit.
class PlanOffer : public SandboxFixture {
protected:
    void SetUp() override
    {
        // Stops SetUp if the sandbox itself failed to start.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        session.signIn(QStringLiteral("buyer@example.org"));
        runTask(CreditService::instance().initUser());
    }
    void TearDown() override
    {
        // Stops the config polling before the sandbox is torn down.
        CreditService::instance().stopConfigPolling();
        SandboxFixture::TearDown();
    }
    // Empty when the user document does not exist. Otherwise returns its "credits" field, where a
    // missing field reads as 0.
    std::optional<qint64> balance() const
    {
        const std::optional<QVariantMap> user = session.fields(session.userDoc());
        return user ? std::optional<qint64>(user->value(QStringLiteral("credits")).toLongLong())
                    : std::nullopt;
    }

    // The clock stays at its starting instant, so the expected membership expiry can be computed
    // from clock.now().
    VirtualClock clock{QDateTime::currentDateTimeUtc()};
    ScopedClock scopedClock{clock};
};

TEST_F(PlanOffer, StoreAndPurchaseAgreeOnEveryShape)
{
    const QVariantMap wellFormed{{"id", "p"},
                                 {"name", "Gói"},
                                 {"credits", qlonglong(3000)},
                                 {"bonusCredits", qlonglong(100)},
                                 {"price", qlonglong(199000)},
                                 {"priceLabel", "199.000₫"},
                                 {"duration", qlonglong(30)}};
    struct Case {
        const char* name;
        QVariantMap changes;            // an invalid QVariant removes the key
        std::optional<qint64> credited; // none: not offered, and buying it fails
        qint64 days = 30;
    };
    // A default QVariant is invalid, which the loop below reads as "remove this key".
    const QVariant removed;
    const Case cases[] = {
        {"well formed", {}, 3100},
        {"no bonus", {{"bonusCredits", removed}}, 3000},
        {"a null bonus", {{"bonusCredits", TypedValueCodec::none()}}, 3000},
        {"whole doubles",
         {{"credits", 3000.0}, {"bonusCredits", 100.0}, {"duration", 7.0}, {"price", 199000.0}},
         3100,
         7},
        {"no duration", {{"duration", removed}}, std::nullopt},
        {"a null duration", {{"duration", TypedValueCodec::none()}}, std::nullopt},
        {"fractional credits", {{"credits", 3000.5}}, std::nullopt},
        {"fractional bonus", {{"bonusCredits", 0.5}}, std::nullopt},
        {"fractional duration", {{"duration", 30.5}}, std::nullopt},
        {"fractional price", {{"price", 1.5}}, std::nullopt},
        {"credits as text", {{"credits", "3000"}}, std::nullopt},
        {"duration as text", {{"duration", "30"}}, std::nullopt},
        {"bonus as text", {{"bonusCredits", "100"}}, std::nullopt},
        {"negative credits", {{"credits", qlonglong(-3000)}}, std::nullopt},
        {"negative bonus", {{"bonusCredits", -1.0}}, std::nullopt},
        {"negative duration", {{"duration", qlonglong(-30)}}, std::nullopt},
        {"negative price", {{"price", -199000.0}}, std::nullopt},
        {"no price label", {{"priceLabel", removed}}, std::nullopt},
        {"an empty id", {{"id", ""}}, std::nullopt},
    };
    // Each case buys with its own transfer id (tx-1, tx-2, …), so a transfer recorded by one case
    // cannot affect the next.
    int transfer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap plan = wellFormed;
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) {
            if (it.value().isValid())
                plan.insert(it.key(), it.value());
            else
                plan.remove(it.key());
        }
        // The store is given this one plan only, so the purchase by id can match nothing else.
        CreditService::instance().plans = {plan};
        // Whether the card would show the plan must agree with whether the case expects a credit.
        const bool offered = PlanCard::isShowable(plan);
        EXPECT_EQ(offered, c.credited.has_value());
        const std::optional<qint64> before = balance();
        const QString planId = plan.value("id").toString();
        const QString transferId = QStringLiteral("tx-%1").arg(++transfer);
        // A plan not offered must throw AppException, leave the balance unchanged and create no
        // bank_transactions document for its transfer.
        if (!c.credited) {
            EXPECT_THROW(
                runTask(CreditService::instance().purchaseMonthlyPlan(planId, transferId, session.uid())),
                AppException);
            EXPECT_EQ(balance(), before);
            EXPECT_FALSE(session.fields(QStringLiteral("bank_transactions/") + transferId));
            continue;
        }
        // The credited total is credits plus bonus. In the well-formed plan that is 3000 + 100 =
        // 3100; without a bonus it is 3000.
        EXPECT_EQ(PlanCard::totalOf(plan), *c.credited);
        EXPECT_EQ(runTask(CreditService::instance().purchaseMonthlyPlan(planId, transferId, session.uid())),
                  PlanPurchase::Applied);
        // value_or(0) covers a user document that did not exist before the purchase.
        EXPECT_EQ(balance(), before.value_or(0) + *c.credited);
        const QVariantMap user = session.fields(session.userDoc()).value_or(QVariantMap());
        // Membership runs for the plan's duration from the purchase instant. The whole-double case
        // gives 7 days, the others 30.
        EXPECT_EQ(user.value("membershipExpiry").toDateTime(), clock.now().addDays(c.days));
    }
}

} // namespace
} // namespace velantis::test

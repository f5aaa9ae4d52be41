// CreditService's balance operations against the sandbox: what each deduction charges and records,
// refusals, concurrent charges, failed reads and writes, plan purchases, vouchers and membership.
#include <QDateTime>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/account/firestore_service.h"
#include "credit_service_fixture.h"
#include "platform/app_exception.h"
#include "platform/document_client.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "support/started_task.h"
#include "support/voucher_outcome_print.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/fault.h"

namespace velantis::test {
namespace {

// The writes of one redemption as the program commits them: one more use and the user's new marker.
QCoro::Task<void> countOneUse(DocumentTransaction& transaction, DocumentPath voucher, DocumentPath mark,
                              qint64 next)
{
    // Only usedCount is written to the voucher, with true passed where the marker's write passes
    // nothing. The loop at the end of the spent-marks test expects the database's rules to accept
    // this pair of writes only while the new count stays within maxUses.
    transaction.set(voucher, {{QStringLiteral("usedCount"), qlonglong(next)}}, true);
    // The marker is the user's own document for this voucher. Without it, the count write alone is
    // refused, as the plain setDocument call in the same loop shows.
    transaction.set(mark, {{QStringLiteral("code"), QStringLiteral("COUNTED")}});
    co_return;
}

// The general text that a redemption fails with when a read fails, a commit is refused or the
// voucher document is malformed.
const QString kFailed = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");
// The refusal given once the user's marker for the voucher exists, whether it was written earlier
// or by a concurrent redemption.
const QString kAlreadyUsed = QStringLiteral("Bạn đã sử dụng mã này rồi");

// The outcome a case's expected message stands for: none for a redemption.
VoucherOutcome voucherOutcome(const std::optional<QString>& message)
{
    // An empty optional stands for a successful redemption, so the case tables only need to spell
    // out refusal and failure texts.
    return message ? VoucherOutcome::refused(*message) : VoucherOutcome::redeemed();
}

// Adds price setup, charge-line filtering and voucher seeding to the sandbox-backed
// CreditServiceTest fixture, so the tests below only declare inputs and expected stored state.
class CreditServiceOperations : public CreditServiceTest {
protected:
    // Gives every charged tool a distinct price, so a wrong balance in the deduction table points
    // to the tool that was charged by mistake.
    void setPrices()
    {
        CreditService& s = service();
        s.videoCost1080p = 100;
        s.videoCost720p = 60;
        s.extractCost = 15;
        s.multiAngleCost = 25;
        s.bannerCost = 30;
        s.foodCost = 35;
        // The photo tool's price is looked up by the tool id passed to deductForPtsAi, here
        // "relight".
        s.ptsToolCosts.insert("relight", 12);
        s.wfTryonCost = 40;
    }
    // Keeps only the charge diagnostics, which start with "CreditService: -", so other console
    // output does not disturb the comparison.
    QStringList chargeLines() const { return console.lines().filter("CreditService: -"); }
    // Produces the same typed timestamp text that the documents store, so seeded times match the
    // fixed clock exactly.
    QString timestamp(const QDateTime& when) const { return TypedValueCodec::formatTimestamp(when); }
    QString marker(const QString& voucherId) const
    {
        // The per-user marker path for a voucher: the user's document, then used_vouchers, then
        // the voucher id.
        return session.userDoc() + "/used_vouchers/" + voucherId;
    }
    // extraTypedFields must be comma-separated typed fields with no surrounding braces; they are
    // appended after the generated code field.
    void putVoucher(const QString& id, const QString& extraTypedFields)
    {
        // The stored code is the upper-cased id, for example "sale10" becomes "SALE10", which is
        // the form the history description and marker show.
        const QString fields =
            QStringLiteral(R"({"code":{"stringValue":"%1"},%2})").arg(id.toUpper(), extraTypedFields);
        // ASSERT inside this void helper only leaves the helper; the calling test carries on after
        // a failed put.
        ASSERT_TRUE(session.put("vouchers/" + id, fields)) << fields.toStdString();
    }
};

// One row of the deduction table: the call to run, what it should cost, the history entry it
// should write and the optional diagnostic.
struct DeductionCase {
    const char* name;
    std::function<QCoro::Task<ChargeOutcome>()> call;
    qint64 price;
    QString type;
    QString description;
    QString line; // the diagnostic after the charge, or empty
};

// Each deduction, run on a fresh balance of 1000, must charge exactly its price, write one history
// entry, publish one balance and print its own diagnostic or none.
TEST_F(CreditServiceOperations, EachDeductionChargesAndRecordsItsTool)
{
    setPrices();
    CreditService& s = service();
    // The dance prices follow the diagnostics' per-second rates: 10 s at 20 per second is 200,
    // leaving 800, and 10 s at 12 per second is 120, leaving 880.
    const DeductionCase cases[] = {
        {"video kling", [&] { return s.deductForVideo("1080p", 12, "kling-3.0-video", uid); }, 180,
         "video_creation_kling", "Tạo video 1080p 12s (kling-3.0-video)",
         "CreditService: -180 credits → 820 (Firestore)"},
        {"video other model", [&] { return s.deductForVideo("720p", 8, "veo-3", uid); }, 60,
         "video_creation_veo", "Tạo video 720p 8s (veo-3)", "CreditService: -60 credits → 940 (Firestore)"},
        {"dance 1080p", [&] { return s.deductForDance(10, "1080p", uid); }, 200, "dance_video",
         "AI Dance Video 1080p 10s (motion-control-3.0)",
         "CreditService: -200 credits → 800 (dance 10s @ 20xu/s 1080p)"},
        {"dance 720p", [&] { return s.deductForDance(10, "720p", uid); }, 120, "dance_video",
         "AI Dance Video 720p 10s (motion-control-3.0)",
         "CreditService: -120 credits → 880 (dance 10s @ 12xu/s 720p)"},
        {"extract", [&] { return s.deductForExtract("nano-banana-pro", uid); }, 15, "extract_clothing",
         "Tách trang phục (nano-banana-pro 4k)", "CreditService: -15 credits → 985 (Firestore)"},
        {"multi-angle",
         [&] { return s.deductForMultiAngle("nano-banana-pro", uid); },
         25,
         "multi_angle",
         "Ảnh nhiều góc (nano-banana-pro 4k)",
         {}},
        {"banner",
         [&] { return s.deductForBanner("nano-banana-pro", uid); },
         30,
         "banner",
         "AI Banner (nano-banana-pro 4k)",
         {}},
        {"food",
         [&] { return s.deductForFood("nano-banana-pro", uid); },
         35,
         "food",
         "AI Food (nano-banana-pro 4k)",
         {}},
        {"photo tool",
         [&] { return s.deductForPtsAi("relight", "Ánh sáng", uid); },
         12,
         "pts_ai",
         "ZED AD: Ánh sáng",
         {}},
        {"workflow node", [&] { return s.deductForWorkflowNode("tryon", "Thử đồ", uid); }, 40,
         "workflow_tryon", "Workflow: Thử đồ", "CreditService: -40 credits → 960 (Workflow: Thử đồ)"},
    };
    // Each case resets the balance, the history, the published balances and the console, so no
    // case sees another's entry or diagnostic.
    for (const DeductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(1000);
        clearHistory();
        published.clear();
        console.clear();
        // runTask drives the coroutine until it completes, so the charge has finished before
        // anything is checked.
        EXPECT_EQ(runTask(c.call()), ChargeOutcome::Paid);
        // flush is called before reading stored state, so the checks see what the service has
        // written.
        flush();
        EXPECT_EQ(storedCredits(), 1000 - c.price);
        const QList<QVariantMap> entries = history();
        ASSERT_EQ(entries.size(), 1);
        // The entry must hold exactly these four fields; createdAt equal to clock.now() relies on
        // the fixture's clock standing still during the test.
        const QVariantMap expected{{"type", c.type},
                                   {"amount", qlonglong(-c.price)},
                                   {"description", c.description},
                                   {"createdAt", clock.now()}};
        EXPECT_EQ(entries[0], expected);
        // Exactly one balance is published per charge, and it is the new balance.
        EXPECT_EQ(published, std::vector<int>{int(1000 - c.price)});
        // An empty expected line means the charge must print no diagnostic at all, not merely a
        // different one.
        EXPECT_EQ(chargeLines(), c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
}

// Covers locked accounts, short and exact balances, and zero prices: which calls succeed, what
// they store and which of them write history or publish.
TEST_F(CreditServiceOperations, RefusalsAndFreeCharges)
{
    struct Case {
        const char* name;
        QString account;
        qint64 bannerCost;
        qint64 nodeCost;
        bool node; // a workflow node instead of a banner
        bool result;
        qint64 stored;
        int entries;
        std::vector<int> published;
    };
    // A locked account holds enough credits for every price in the table, so a refusal there comes
    // from the lock and not from the balance.
    const QString locked = R"({"credits":{"integerValue":"1000"},"locked":{"booleanValue":true}})";
    // The table separates two kinds of zero price. A free banner still writes an entry and
    // publishes 50, while a free workflow node writes and publishes nothing. A balance equal to
    // the price is charged down to 0.
    const Case cases[] = {
        {"locked account", locked, 30, 0, false, false, 1000, 0, {}},
        {"locked account, free node", locked, 0, 0, true, false, 1000, 0, {}},
        {"short balance", R"({"credits":{"integerValue":"20"}})", 30, 0, false, false, 20, 0, {}},
        {"balance equal to the price", R"({"credits":{"integerValue":"30"}})", 30, 0, false, true, 0, 1, {0}},
        {"price 0 is charged", R"({"credits":{"integerValue":"50"}})", 0, 0, false, true, 50, 1, {50}},
        {"free node writes nothing", R"({"credits":{"integerValue":"50"}})", 0, 0, true, true, 50, 0, {}},
        {"node dearer than the balance",
         R"({"credits":{"integerValue":"50"}})",
         0,
         60,
         true,
         false,
         50,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putUser(c.account);
        clearHistory();
        published.clear();
        // The prices are set per case because both methods read them from the service when they
        // run.
        service().bannerCost = c.bannerCost;
        service().wfTryonCost = c.nodeCost;
        // A row runs either a workflow node or a banner, and the result is reduced to whether the
        // call reported Paid.
        const bool result =
            (c.node ? runTask(service().deductForWorkflowNode("tryon", "Thử đồ", uid))
                    : runTask(service().deductForBanner("nano-banana-pro", uid))) == ChargeOutcome::Paid;
        flush();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(storedCredits(), c.stored);
        EXPECT_EQ(history().size(), c.entries);
        EXPECT_EQ(published, c.published);
    }
    // This check runs after the last case, where a 60-credit node was refused on a balance of 50;
    // the service still caches the 50 it read.
    EXPECT_EQ(service().cachedCredits(), 50) << "a refused charge keeps the balance it read";
}

// Ten charges are all started before any is awaited, so their balance reads and commits can
// interleave; the final balance shows whether any charge overwrote another.
TEST_F(CreditServiceOperations, TenConcurrentChargesNeverOverwriteEachOther)
{
    setPrices();
    putCredits(1000);
    std::vector<QCoro::Task<ChargeOutcome>> charges;
    // Five banners at 30 and five workflow nodes at 40 make 350 in total, so 1000 should end at
    // 650.
    for (int i = 0; i < 5; ++i) {
        charges.push_back(service().deductForBanner("nano-banana-pro", uid));
        charges.push_back(service().deductForWorkflowNode("tryon", "Thử đồ", uid));
    }
    // The tasks are awaited in creation order, and every one of them must report Paid.
    for (QCoro::Task<ChargeOutcome>& charge : charges)
        EXPECT_EQ(runTask(std::move(charge)), ChargeOutcome::Paid);
    flush();
    EXPECT_EQ(storedCredits(), 1000 - 5 * 30 - 5 * 40);
    const QList<QVariantMap> entries = history();
    EXPECT_EQ(entries.size(), 10);
    qint64 charged = 0;
    // Amounts are stored as negatives for charges, so subtracting them adds up to the total
    // charged.
    for (const QVariantMap& entry : entries)
        charged -= entry.value("amount").toLongLong();
    EXPECT_EQ(charged, 350);
    // One published balance per charge; the last one published must be the final balance of 650.
    ASSERT_EQ(published.size(), 10u);
    EXPECT_EQ(published.back(), 650);

    // With room for only three, exactly three are charged.
    putCredits(100);
    clearHistory();
    std::vector<QCoro::Task<ChargeOutcome>> banners;
    for (int i = 0; i < 10; ++i)
        banners.push_back(service().deductForBanner("nano-banana-pro", uid));
    int paid = 0;
    for (QCoro::Task<ChargeOutcome>& banner : banners)
        paid += runTask(std::move(banner)) == ChargeOutcome::Paid ? 1 : 0;
    EXPECT_EQ(paid, 3);
    EXPECT_EQ(storedCredits(), 10);
    EXPECT_EQ(history().size(), 3);
}

// A failure at any single read or commit of a charge must leave the balance, history and published
// balances unchanged; afterwards, with no fault left, a normal charge still succeeds.
TEST_F(CreditServiceOperations, FailedReadOrWriteOfTheBalanceOrItsEntryChargesNothing)
{
    setPrices();
    putCredits(1000);

    failNext(session.userDoc()); // the balance read
    EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)), ChargeOutcome::Refused);
    flush();
    EXPECT_EQ(storedCredits(), 1000);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());

    // Only the commit is refused, so the balance was read and a new value computed, yet nothing
    // may be stored.
    refuseNextCommit(); // the balance write
    EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)), ChargeOutcome::Refused);
    flush();
    EXPECT_EQ(storedCredits(), 1000);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(console.lines().contains("CreditService: balance not written, nothing charged (banner)"));

    // The entry is part of the charge's commit: one that cannot be read or written charges nothing.
    failNext(session.userDoc() + "/transactions");
    EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)), ChargeOutcome::Refused);
    flush();
    EXPECT_EQ(storedCredits(), 1000);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());

    // With every injected fault used up, the same banner charges normally: 1000 - 30 = 970. This
    // shows that each fault affected only one request.
    EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", uid)), ChargeOutcome::Paid);
    flush();
    EXPECT_EQ(storedCredits(), 970);
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(published, std::vector<int>{970});
}

// A purchase adds the plan's credits and bonus, replaces the plan, and starts a new 30-day period
// from now instead of extending the one in force.
TEST_F(CreditServiceOperations, PlanPurchaseAddsCreditsAndStartsAPeriodFromNow)
{
    // The account already has plan_3000 with 20 days left. Those days are not carried over, since
    // the expected expiry is now plus 30 days.
    putUser(QStringLiteral(R"({"credits":{"integerValue":"100"},"membershipPlan":{"stringValue":"plan_3000"},
                              "membershipExpiry":{"timestampValue":"%1"}})")
                .arg(timestamp(clock.now().addDays(20))));
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_5000", "tx-1", uid)), PlanPurchase::Applied);
    flush();
    const QVariantMap account = userFields();
    // 100 held, plus 5000 for the plan, plus 399, gives 5499. The history entry records only the
    // 5399 that was added.
    EXPECT_EQ(account.value("credits"), QVariant(qlonglong(100 + 5000 + 399)));
    EXPECT_EQ(account.value("membershipPlan"), QVariant("plan_5000"));
    EXPECT_EQ(account.value("membershipExpiry").toDateTime(), clock.now().addDays(30));
    const QList<QVariantMap> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("type"), QVariant("plan_purchase"));
    EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(5399)));
    EXPECT_EQ(entries[0].value("description"), QVariant("Mua Gói 5.000 xu"));
    EXPECT_EQ(published, std::vector<int>{5499});
    // The transfer's marker records which account and which plan it paid for.
    EXPECT_EQ(session.fields("bank_transactions/tx-1"), (QVariantMap{{"uid", uid}, {"plan", "plan_5000"}}))
        << "the transfer is marked as spent by this purchase";

    // A fresh transfer with plan_9000 is not applied. Transfer ids that are empty, contain a slash
    // or are ".." are not applied either.
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_9000", "tx-2", uid)), PlanPurchase::NotApplied);
    for (const QString& unusable : {QString(), QStringLiteral("a/b"), QStringLiteral("..")})
        EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_5000", unusable, uid)),
                  PlanPurchase::NotApplied);
    // The plan list is replaced by one whose credits field is a string; the purchase then throws
    // AppException instead of returning an outcome.
    service().plans = {QVariantMap{{"id", "odd"}, {"credits", "10"}, {"duration", qlonglong(30)}}};
    EXPECT_THROW(runTask(service().purchaseMonthlyPlan("odd", "tx-3", uid)), AppException);
    // None of the calls after the first purchase added an entry or a transfer marker.
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(session.collection("bank_transactions").size(), 1);
}

// A transfer pays for one purchase only. Repeating it, even for another plan, returns TransferUsed
// and credits nothing; a different transfer pays again.
TEST_F(CreditServiceOperations, OneTransferPaysOnePurchase)
{
    putCredits(100);
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-9", uid)), PlanPurchase::Applied);
    // Found again, by this page, another page or another plan: it pays nothing more.
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-9", uid)), PlanPurchase::TransferUsed);
    // A different plan with the same transfer is refused as well, and the membership stays
    // plan_3000.
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_7000", "tx-9", uid)), PlanPurchase::TransferUsed);
    flush();
    // 100 + 3000 = 3100, credited once only.
    EXPECT_EQ(storedCredits(), 3100);
    EXPECT_EQ(userFields().value("membershipPlan"), QVariant("plan_3000"));
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(published, std::vector<int>{3100});
    EXPECT_EQ(session.fields("bank_transactions/tx-9"), (QVariantMap{{"uid", uid}, {"plan", "plan_3000"}}));
    EXPECT_TRUE(console.lines().contains(
        "CreditService: the transfer has already paid a plan, nothing credited (plan_7000)"));

    // Another transfer pays again.
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-10", uid)), PlanPurchase::Applied);
    // A new transfer adds another 3000, taking 3100 to 6100.
    EXPECT_EQ(storedCredits(), 6100);
}

// A transfer marked by another account: the rules refuse this account the marker, which tells the
// page that waiting on will not help. Nothing is written.
TEST_F(CreditServiceOperations, TransferMarkedByAnotherAccountIsUsedByAnother)
{
    // The marker for tx-11 is seeded as already written by another uid, before this account tries
    // to use it.
    putCredits(100);
    ASSERT_TRUE(session.put("bank_transactions/tx-11",
                            R"({"uid":{"stringValue":"someone-else"},"plan":{"stringValue":"plan_5000"}})"));
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-11", uid)),
              PlanPurchase::TransferUsedByAnother);
    flush();
    EXPECT_EQ(storedCredits(), 100);
    EXPECT_FALSE(userFields().contains("membershipPlan"));
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    // The other account's marker is left as it was.
    EXPECT_EQ(session.fields("bank_transactions/tx-11")->value("uid"), QVariant("someone-else"));
    EXPECT_TRUE(console.lines().contains(
        "CreditService: the transfer is marked as spent by another account, nothing credited (plan_3000)"));
}

// A plan is credited only to the account its payment was made for: when that account has signed out
// or another has signed in by the time the purchase takes its turn, nothing is written anywhere and
// the transfer stays unmarked.
TEST_F(CreditServiceOperations, PlanPurchaseForAnAccountNoLongerSignedInWritesNothing)
{
    // ada's uid is kept because the fixture's uid is the account the purchase is made for, in both
    // variants.
    const QString ada = uid;
    // The true variant switches to bob, whose document holds 70 credits; the false variant leaves
    // no one signed in. In both, the purchase is still made for ada.
    for (const bool bobSignsIn : {true, false}) {
        SCOPED_TRACE(bobSignsIn ? "bob signed in" : "ada signed out");
        // Each iteration signs ada in again and resets her balance, so the second variant does not
        // begin signed out or as bob.
        session.signIn();
        putCredits(100);
        // A snapshot of ada's document, compared after the refused purchase to show that nothing
        // of hers changed.
        const QVariantMap adas = userFields();
        QString bob;
        if (bobSignsIn) {
            bob = session.signIn(QStringLiteral("bob@example.org"));
            put(QStringLiteral("users/") + bob, R"({"credits":{"integerValue":"70"}})");
        } else {
            session.signOut();
        }
        console.clear();
        EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-20", ada)),
                  PlanPurchase::AccountChanged);
        flush();
        // Neither ada's fields nor her history may change, even though her uid was passed in
        // explicitly.
        EXPECT_EQ(session.fields(QStringLiteral("users/") + ada), adas);
        EXPECT_TRUE(
            session.collection(QStringLiteral("users/") + ada + QStringLiteral("/transactions")).isEmpty());
        if (bobSignsIn) {
            EXPECT_EQ(session.fields(QStringLiteral("users/") + bob),
                      (QVariantMap{{"credits", qlonglong(70)}}));
            EXPECT_TRUE(session.collection(QStringLiteral("users/") + bob + QStringLiteral("/transactions"))
                            .isEmpty());
        }
        // The transfer stays unmarked, so it can still pay once the right account is signed in.
        EXPECT_FALSE(session.fields("bank_transactions/tx-20"));
        EXPECT_TRUE(published.empty());
        EXPECT_TRUE(console.lines().contains(
            "CreditService: plan purchase refused, its account is no longer signed in (plan_3000)"));
    }
}

// Each of the three calls meets one fault: the balance read, then the transfer-marker read, then
// the commit. All three must leave the account as it was.
TEST_F(CreditServiceOperations, PlanPurchaseDuringAFailingReadOrWriteChangesNothing)
{
    putCredits(100);
    const QVariantMap before = userFields();
    failNext(session.userDoc()); // the balance read
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_5000", "tx-1", uid)), PlanPurchase::NotApplied);
    failNext("bank_transactions/tx-1"); // the transfer's marker read
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_5000", "tx-1", uid)), PlanPurchase::NotApplied);
    refuseNextCommit(); // the write
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_5000", "tx-1", uid)), PlanPurchase::NotApplied);
    flush();
    EXPECT_EQ(userFields(), before);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(session.fields("bank_transactions/tx-1")) << "an unpaid plan leaves the transfer unspent";
}

// Redeeming the voucher credits 100 once; later attempts, a failed marker read and two concurrent
// clicks credit nothing more.
TEST_F(CreditServiceOperations, VoucherRedeemedTwiceCreditsOnce)
{
    putCredits(50);
    // usedCount 2 with maxUses 0 is not used up, since 0 means no limit (see
    // VoucherChecksInTheirOrder).
    putVoucher("sale10", R"("isActive":{"booleanValue":true},"discountCredits":{"integerValue":"100"},
                            "usedCount":{"integerValue":"2"},"maxUses":{"integerValue":"0"})");
    // The code is given in lower case with surrounding spaces, yet it finds the voucher "sale10",
    // so the input is trimmed before the lookup.
    EXPECT_EQ(runTask(service().redeemVoucher("  sale10 ")), VoucherOutcome::redeemed());
    flush();
    // 50 + 100 = 150.
    EXPECT_EQ(storedCredits(), 150);
    EXPECT_EQ(session.fields(marker("sale10")),
              (QVariantMap{{"code", "SALE10"}, {"usedAt", timestamp(clock.now())}}));
    // The stored count goes from 2 to 3.
    EXPECT_EQ(session.fields("vouchers/sale10")->value("usedCount"), QVariant(qlonglong(3)));
    const QList<QVariantMap> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("type"), QVariant("voucher"));
    EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(100)));
    EXPECT_EQ(entries[0].value("description"), QVariant("Mã khuyến mãi: SALE10"));
    EXPECT_EQ(published, std::vector<int>{150});

    // The marker now exists, so the second redemption is refused before anything is written.
    EXPECT_EQ(runTask(service().redeemVoucher("SALE10")), VoucherOutcome::refused(kAlreadyUsed));
    // A check for an earlier use that cannot read fails the redemption; nothing is credited.
    failNext(marker("sale10"));
    EXPECT_EQ(runTask(service().redeemVoucher("SALE10")), VoucherOutcome::failed(kFailed));
    // Two quick clicks.
    QCoro::Task<VoucherOutcome> first = service().redeemVoucher("SALE10");
    QCoro::Task<VoucherOutcome> second = service().redeemVoucher("SALE10");
    EXPECT_EQ(runTask(std::move(first)), VoucherOutcome::refused(kAlreadyUsed));
    EXPECT_EQ(runTask(std::move(second)), VoucherOutcome::refused(kAlreadyUsed));
    EXPECT_EQ(storedCredits(), 150);
    EXPECT_EQ(history().size(), 1);
}

// Two redemptions of a voucher that has no marker yet: exactly one wins, whatever the order of
// their writes.
TEST_F(CreditServiceOperations, TwoQuickRedemptionsOfANewVoucherCreditOnce)
{
    putCredits(50);
    putVoucher("fast", R"("isActive":{"booleanValue":true},"discountCredits":{"integerValue":"100"})");
    QCoro::Task<VoucherOutcome> first = service().redeemVoucher("fast");
    // A different letter case reaches the same voucher, so both calls race for the same marker.
    QCoro::Task<VoucherOutcome> second = service().redeemVoucher("FAST");
    const QList<VoucherOutcome> results{runTask(std::move(first)), runTask(std::move(second))};
    // Exactly one redemption succeeds and the other gets the already-used refusal; 50 + 100 = 150
    // shows the credit was applied once.
    EXPECT_EQ(results.count(VoucherOutcome::redeemed()), 1);
    EXPECT_EQ(results.count(VoucherOutcome::refused(kAlreadyUsed)), 1);
    EXPECT_EQ(storedCredits(), 150);
    EXPECT_EQ(history().size(), 1);
}

// Failures at the commit, or at the account read inside the redemption, leave no marker, count,
// credit or entry, so a later retry still redeems.
TEST_F(CreditServiceOperations, FailedVoucherWritesCreditNothingAndKeepTheVoucherUsable)
{
    putCredits(50);
    putVoucher("retry", R"("isActive":{"booleanValue":true},"discountCredits":{"integerValue":"100"})");

    // The marker, the count and the balance are refused: none of them is written.
    refuseNextCommit();
    // The commit is refused, and the check below shows that the marker was not written without the
    // rest.
    EXPECT_EQ(runTask(service().redeemVoucher("retry")), VoucherOutcome::failed(kFailed));
    EXPECT_FALSE(session.fields(marker("retry")).has_value());

    // The account cannot be read inside the redemption: nothing is written either.
    // Requests below users/{uid} in order: lock read, then the transaction's account read.
    passNext(session.userDoc());
    failNext(session.userDoc());
    EXPECT_EQ(runTask(service().redeemVoucher("retry")), VoucherOutcome::failed(kFailed));
    flush();
    EXPECT_FALSE(session.fields(marker("retry")).has_value());
    EXPECT_EQ(storedCredits(), 50);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    // The voucher was seeded without usedCount, and it stays absent, so an empty QVariant is
    // expected.
    EXPECT_EQ(session.fields("vouchers/retry")->value("usedCount"), QVariant());

    // Removes any fault still pending, so the retry depends only on the voucher's and account's
    // state.
    session.sandbox().clearFaults();
    // The same code now redeems: 50 + 100 = 150.
    EXPECT_EQ(runTask(service().redeemVoucher("retry")), VoucherOutcome::redeemed());
    EXPECT_EQ(storedCredits(), 150);
}

// What a user could try with the program's own clients to be paid twice: undo a spent mark, or
// count a voucher use beyond its limit. The access rules refuse it and the second attempt pays nothing.
TEST_F(CreditServiceOperations, SpentMarksStayAndVoucherUsesStopAtTheLimit)
{
    // Calls the document store directly, as any client of the program could, to show that the
    // access rules and not CreditService refuse the tampering.
    FirestoreService& store = FirestoreService::instance();
    putCredits(50);
    putVoucher("sale10", R"("isActive":{"booleanValue":true},"discountCredits":{"integerValue":"100"})");
    // Both kinds of spent mark are created first: a voucher marker and a transfer marker.
    ASSERT_EQ(runTask(service().redeemVoucher("SALE10")), VoucherOutcome::redeemed());
    ASSERT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-1", uid)), PlanPurchase::Applied);
    const QString transfer = QStringLiteral("bank_transactions/tx-1");
    const std::optional<QVariantMap> voucherMark = session.fields(marker("sale10"));
    const std::optional<QVariantMap> transferMark = session.fields(transfer);
    ASSERT_TRUE(voucherMark && transferMark);

    // For each mark, a delete and an overwrite must both fail.
    for (const QString& mark : {marker("sale10"), transfer}) {
        SCOPED_TRACE(mark.toStdString());
        EXPECT_FALSE(runTask(store.deleteDocument(mark)));
        // The overwrite carries fields in the shape of both marks, so the refusal does not depend
        // on field names.
        EXPECT_FALSE(runTask(store.setDocument(mark, {{"code", "OTHER"}, {"plan", "plan_7000"}})));
    }
    // After the refused attempts, both marks are unchanged field for field.
    EXPECT_EQ(session.fields(marker("sale10")), voucherMark);
    EXPECT_EQ(session.fields(transfer), transferMark);
    EXPECT_EQ(runTask(service().redeemVoucher("SALE10")), VoucherOutcome::refused(kAlreadyUsed));
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_3000", "tx-1", uid)), PlanPurchase::TransferUsed);
    // 50 + 100 from the voucher + 3000 from the plan = 3150, credited once each.
    EXPECT_EQ(storedCredits(), 50 + 100 + 3000);

    struct Case {
        const char* name;
        const char* limit; // the typed maxUses, or empty for none
        qint64 used;
        bool counted;
    };
    // maxUses 5 permits counting a use only from 4 to 5. At 5 or beyond, no more uses are counted,
    // while a missing maxUses or maxUses 0 sets no limit.
    const Case cases[] = {
        {"at maxUses", R"({"integerValue":"5"})", 5, false},
        {"beyond maxUses", R"({"integerValue":"5"})", 9, false},
        {"one use left", R"({"integerValue":"5"})", 4, true},
        {"no maxUses", "", 5, true},
        {"maxUses 0: unlimited", R"({"integerValue":"0"})", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString fields =
            QStringLiteral(R"("isActive":{"booleanValue":true},"usedCount":{"integerValue":"%1"})")
                .arg(c.used);
        // An empty limit string means the voucher is stored without any maxUses field.
        if (*c.limit)
            fields += QStringLiteral(R"(,"maxUses":)") + QLatin1String(c.limit);
        putVoucher("counted", fields);
        // Deletes the marker straight from the sandbox's documents, outside the access rules, so
        // each case starts with no marker for the user.
        session.documents().deleteDocument(marker("counted"));
        // A plain write of the count counts nothing: a use is counted only with the user's new marker.
        EXPECT_FALSE(runTask(store.setDocument("vouchers/counted", {{"usedCount", c.used + 1}})));
        // Runs the same pair of writes as a redemption, inside one transaction, with the count
        // raised by one.
        DocumentClient::TransactionBody redemption = [mark = marker("counted"),
                                                      next = c.used + 1](DocumentTransaction& transaction) {
            return countOneUse(transaction, DocumentPath::fromSegments({"vouchers", "counted"}),
                               DocumentPath::fromSegments(mark.split(QLatin1Char('/'))), next);
        };
        // The transaction's ok must match the case: "one use left" goes from 4 to 5 and commits,
        // while "at maxUses" would reach 6 past 5 and is refused.
        EXPECT_EQ(runTask(DocumentClient::instance().runTransaction(redemption)).ok, c.counted);
        // A refused transaction leaves both the count and the missing marker as they were.
        EXPECT_EQ(session.fields("vouchers/counted")->value("usedCount"),
                  QVariant(qlonglong(c.counted ? c.used + 1 : c.used)));
        EXPECT_EQ(session.fields(marker("counted")).has_value(), c.counted);
    }
}

// Each refusal has its own text, and the checks run in a fixed order: the lock first, then the
// code, existence, isActive, expiry, uses and the discount's type.
TEST_F(CreditServiceOperations, VoucherChecksInTheirOrder)
{
    struct Case {
        const char* name;
        QString account;
        QString code;
        QString voucherFields; // typed fields after "code", or empty for no voucher
        std::optional<QString> result;
        qint64 stored;
    };
    // Each successful row credits the voucher's 10, taking 50 to 60.
    const QString plain = R"({"credits":{"integerValue":"50"}})";
    const QString active = R"("isActive":{"booleanValue":true},"discountCredits":{"integerValue":"10"})";
    // One second in the past already counts as expired; one minute ahead is still valid.
    const QString past = timestamp(clock.now().addSecs(-1));
    const QString future = timestamp(clock.now().addSecs(60));
    const Case cases[] = {
        {"locked", R"({"credits":{"integerValue":"50"},"locked":{"booleanValue":true}})", "v1", active,
         "Tài khoản đã bị khoá", 50},
        {"blank code", plain, " \t ", {}, "Mã không hợp lệ", 50},
        {"unknown code", plain, "nothing", {}, "Mã khuyến mãi không tồn tại", 50},
        {"inactive", plain, "v2", R"("isActive":{"booleanValue":false})", "Mã khuyến mãi đã ngừng hoạt động",
         50},
        {"no isActive", plain, "v3", R"("discountCredits":{"integerValue":"10"})",
         "Mã khuyến mãi đã ngừng hoạt động", 50},
        {"expired", plain, "v4", active + R"(,"expiresAt":{"timestampValue":")" + past + R"("})",
         "Mã khuyến mãi đã hết hạn", 50},
        {"not yet expired", plain, "v5", active + R"(,"expiresAt":{"timestampValue":")" + future + R"("})",
         std::nullopt, 60},
        {"used up", plain, "v6",
         active + R"(,"maxUses":{"integerValue":"5"},"usedCount":{"integerValue":"5"})",
         "Mã khuyến mãi đã hết lượt sử dụng", 50},
        {"unlimited", plain, "v7",
         active + R"(,"maxUses":{"integerValue":"0"},"usedCount":{"integerValue":"99"})", std::nullopt, 60},
        {"malformed", plain, "v8",
         R"("isActive":{"booleanValue":true},"discountCredits":{"stringValue":"10"})", kFailed, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putUser(c.account);
        // The console is cleared each iteration, so the malformed-voucher diagnostic checked after
        // the loop comes from the last case.
        console.clear();
        // Blank and unknown codes are run with no voucher document stored.
        if (!c.voucherFields.isEmpty())
            putVoucher(c.code, c.voucherFields);
        EXPECT_EQ(runTask(service().redeemVoucher(c.code)), voucherOutcome(c.result));
        EXPECT_EQ(storedCredits(), c.stored);
    }
    EXPECT_TRUE(
        console.lines().contains("redeemVoucher error: Exception: The voucher document is malformed"));

    // After sign-out, even v7, which redeemed above with no use limit, is refused with the sign-in
    // text.
    session.signOut();
    EXPECT_EQ(runTask(service().redeemVoucher("v7")), VoucherOutcome::refused("Vui lòng đăng nhập"));
}

// A voucher that gives nothing or takes credits away is malformed: the redemption fails with the
// general text and writes nothing (seen: a -100 voucher answered OK and took 50 to -50).
TEST_F(CreditServiceOperations, VouchersWithoutAPositiveDiscountAreRefusedAndWriteNothing)
{
    // A missing discount, zero and -100 are all treated as malformed; usedCount 1 of 5 keeps them
    // from being refused as used up.
    const std::pair<const char*, QString> cases[] = {
        {"absent", QString()},
        {"zero", R"(,"discountCredits":{"integerValue":"0"})"},
        {"negative", R"(,"discountCredits":{"integerValue":"-100"})"},
    };
    for (const auto& [name, discount] : cases) {
        SCOPED_TRACE(name);
        putCredits(50);
        clearHistory();
        published.clear();
        console.clear();
        // The discount, if any, is appended last; the absent case appends an empty string, so no
        // discountCredits field is stored.
        putVoucher("gift", R"("isActive":{"booleanValue":true},"usedCount":{"integerValue":"1"},)"
                           R"("maxUses":{"integerValue":"5"})" +
                               discount);
        EXPECT_EQ(runTask(service().redeemVoucher("gift")), VoucherOutcome::failed(kFailed));
        flush();
        EXPECT_EQ(storedCredits(), 50);
        EXPECT_FALSE(session.fields(marker("gift"))) << "no use marked";
        // The use count stays at the seeded 1.
        EXPECT_EQ(session.fields("vouchers/gift")->value("usedCount"), QVariant(qlonglong(1)));
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(published.empty());
        EXPECT_TRUE(
            console.lines().contains("redeemVoucher error: Exception: The voucher document is malformed"));
    }
}

// Another writer may store a voucher's numbers as reals: a whole one counts as that integer, as the
// plans' fields do, in the program and in the database's rule alike; a fraction is malformed.
TEST_F(CreditServiceOperations, VoucherNumbersStoredAsWholeRealsCountAsIntegers)
{
    // A row gives the typed fields, the expected outcome, the credits added and the stored count
    // afterwards.
    struct Case {
        const char* name;
        QString fields; // typed fields after isActive
        std::optional<QString> result;
        qint64 credited;
        std::optional<qint64> countAfter; // the stored usedCount afterwards; none: as before
    };
    const QString active = R"("isActive":{"booleanValue":true},)";
    // A whole real counts as its integer: a 100.0 discount credits 100, and 3.0 of 5.0 uses is
    // counted up to 4. A fractional value in any of these fields fails as malformed.
    const Case cases[] = {
        {"discount 100.0", R"("discountCredits":{"doubleValue":100.0})", std::nullopt, 100, 1},
        {"discount 100.5", R"("discountCredits":{"doubleValue":100.5})", kFailed, 0, std::nullopt},
        {"3.0 of 5.0 uses",
         R"("discountCredits":{"integerValue":"100"},"usedCount":{"doubleValue":3.0},"maxUses":{"doubleValue":5.0})",
         std::nullopt, 100, 4},
        {"5.0 of 5.0 uses",
         R"("discountCredits":{"integerValue":"100"},"usedCount":{"doubleValue":5.0},"maxUses":{"doubleValue":5.0})",
         "Mã khuyến mãi đã hết lượt sử dụng", 0, std::nullopt},
        {"3.5 uses",
         R"("discountCredits":{"integerValue":"100"},"usedCount":{"doubleValue":3.5},"maxUses":{"integerValue":"5"})",
         kFailed, 0, std::nullopt},
        {"5.5 allowed",
         R"("discountCredits":{"integerValue":"100"},"usedCount":{"integerValue":"3"},"maxUses":{"doubleValue":5.5})",
         kFailed, 0, std::nullopt},
    };
    // Each row gets its own voucher id, real1 to real6, so no marker from an earlier row blocks a
    // later one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(50);
        clearHistory();
        const QString id = QStringLiteral("real%1").arg(++n);
        putVoucher(id, active + c.fields);
        // The count as seeded, compared afterwards in the rows that must not change it.
        const QVariant countBefore = session.fields("vouchers/" + id)->value("usedCount");
        EXPECT_EQ(runTask(service().redeemVoucher(id)), voucherOutcome(c.result));
        flush();
        EXPECT_EQ(storedCredits(), 50 + c.credited);
        // A marker exists only where the redemption credited something.
        EXPECT_EQ(session.fields(marker(id)).has_value(), c.credited > 0);
        if (c.countAfter) {
            // The raw typed document is checked, so a count seeded as 3.0 must be stored back as
            // an integerValue, 4, and not as a real.
            EXPECT_EQ(session.document("vouchers/" + id)->value("usedCount").toObject(),
                      (QJsonObject{{"integerValue", QString::number(*c.countAfter)}}));
        } else {
            EXPECT_EQ(session.fields("vouchers/" + id)->value("usedCount"), countBefore);
        }
        const QList<QVariantMap> entries = history();
        ASSERT_EQ(entries.size(), c.credited > 0 ? 1 : 0);
        if (c.credited > 0) {
            EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(c.credited)));
        }
    }
}

// getMembership reports an active plan with its name and whole days left, and clears the fields of
// one that has expired. It leaves other states alone, returns nothing on a failed read, and throws
// on a plan of the wrong type.
TEST_F(CreditServiceOperations, MembershipReadsAndClearsWhenExpired)
{
    struct Case {
        const char* name;
        QString account;
        std::optional<QVariantMap> membership;
        bool cleared;
    };
    const QDateTime now = clock.now();
    const auto account = [](const QString& plan, const QDateTime& expiry) {
        return QStringLiteral(
                   R"({"membershipPlan":{"stringValue":"%1"},"membershipExpiry":{"timestampValue":"%2"}})")
            .arg(plan, TypedValueCodec::formatTimestamp(expiry));
    };
    // 10 days and 5 hours ahead reports 10 days left, and 3 hours ahead reports 0, so the part-day
    // is dropped.
    const QDateTime inTenDays = now.addDays(10).addSecs(5 * 3600);
    const QDateTime laterToday = now.addSecs(3 * 3600);
    // plan_3000 has a display name; "vip" is shown as its own id.
    const Case cases[] = {
        {"active", account("plan_3000", inTenDays),
         QVariantMap{{"plan", "plan_3000"},
                     {"planName", "Gói 3.000 xu"},
                     {"expiryDate", inTenDays},
                     {"daysLeft", 10}},
         false},
        {"ends later today", account("vip", laterToday),
         QVariantMap{{"plan", "vip"}, {"planName", "vip"}, {"expiryDate", laterToday}, {"daysLeft", 0}},
         false},
        {"expired", account("plan_3000", now.addSecs(-3600)), std::nullopt, true},
        {"no expiry", R"({"membershipPlan":{"stringValue":"plan_3000"}})", std::nullopt, false},
        {"null plan", R"({"membershipPlan":{"nullValue":null}})", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putUser(c.account);
        const QVariantMap before = userFields();
        EXPECT_EQ(runTask(service().getMembership()), c.membership);
        // A cleared field may be missing or null; isNone accepts either form.
        if (c.cleared) {
            const QVariantMap after = userFields();
            EXPECT_TRUE(TypedValueCodec::isNone(after.value("membershipPlan")));
            EXPECT_TRUE(TypedValueCodec::isNone(after.value("membershipExpiry")));
        } else {
            // Every other case must not write the account at all.
            EXPECT_EQ(userFields(), before);
        }
    }

    putUser(account("plan_3000", now.addSecs(-3600)));
    // The read of an expired membership fails: no membership is reported, and the stored plan
    // remains.
    failNext(session.userDoc());
    EXPECT_EQ(runTask(service().getMembership()), std::nullopt);
    EXPECT_EQ(userFields().value("membershipPlan"), QVariant("plan_3000")) << "a failed read clears nothing";

    // An integer plan is an error, not an absent membership, so the call throws AppException.
    putUser(R"({"membershipPlan":{"integerValue":"3"},"membershipExpiry":{"nullValue":null}})");
    EXPECT_THROW(runTask(service().getMembership()), AppException);
}

// The membership of the account asked about: another account signing in while the document is read
// must not have its own membership cleared by the answer about the first.
TEST_F(CreditServiceOperations, MembershipReadDuringASwitchClearsNoOtherAccount)
{
    const auto membership = [](const QDateTime& expiry) {
        return QStringLiteral(
                   R"({"membershipPlan":{"stringValue":"plan_3000"},"membershipExpiry":{"timestampValue":"%1"}})")
            .arg(TypedValueCodec::formatTimestamp(expiry));
    };
    // ada's membership expired an hour ago; bob's still has 20 days.
    putUser(membership(clock.now().addSecs(-3600))); // ada's has expired
    // bob signs in only to create his document, then ada signs in again so the read is made for
    // her.
    const QString bob = session.signIn(QStringLiteral("bob@example.org"));
    const QVariantMap bobs = put(QStringLiteral("users/") + bob, membership(clock.now().addDays(20)));
    session.signIn();

    // The answer about ada is held back while bob signs in; a loopback sign-in takes milliseconds.
    sandbox::Fault held;
    // Holds back the reply to ada's document for 5 s, much longer than the sign-in that follows,
    // so bob is signed in before the answer arrives.
    held.delayMs = 5000;
    session.sandbox().injectFault(SandboxSession::requestPath(session.userDoc()), held);
    // Starts the read without awaiting it, so the account switch can happen while it is pending.
    StartedTask<std::optional<QVariantMap>> reading(service().getMembership());
    session.signIn(QStringLiteral("bob@example.org"));
    ASSERT_FALSE(reading.done()) << "bob signed in after the read had started";
    // Waits at most kWaitMs for the held reply to arrive and the task to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.done(); }, kWaitMs));
    flush();
    // The task's value is set; the membership it holds for ada is none, because hers had expired.
    ASSERT_TRUE(reading.value());
    EXPECT_EQ(*reading.value(), std::nullopt);
    // bob's document, including his membership, is unchanged by the answer about ada.
    EXPECT_EQ(session.fields(QStringLiteral("users/") + bob), bobs) << "bob's membership stays";
}

TEST_F(CreditServiceOperations, HistoryIsTheTwentyNewestFirst)
{
    // 25 entries with amounts 0 to 24, each one second later than the one before, so the amount
    // shows each entry's position in time.
    for (int i = 0; i < 25; ++i) {
        const QString fields =
            QStringLiteral(R"({"amount":{"integerValue":"%1"},"createdAt":{"timestampValue":"%2"}})")
                .arg(i)
                .arg(timestamp(clock.now().addSecs(i)));
        ASSERT_TRUE(session.put(session.userDoc() + QStringLiteral("/transactions/t%1").arg(i), fields));
    }
    // Only the 20 newest are returned, newest first: amounts 24 down to 5.
    const QList<QVariantMap> entries = runTask(service().getTransactions());
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.first().value("amount"), QVariant(qlonglong(24)));
    EXPECT_EQ(entries.last().value("amount"), QVariant(qlonglong(5)));

    // A failed query returns an empty list instead of throwing.
    failNext(session.userDoc()); // the query below the user's document
    EXPECT_TRUE(runTask(service().getTransactions()).isEmpty());
}

} // namespace
} // namespace velantis::test

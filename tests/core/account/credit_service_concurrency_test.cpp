// CreditService against changes outside the operation under way: another device of the same user,
// or another user, changing the balance or using a voucher meanwhile, and a sign-out or a switch of
// user before a run's charge takes its turn.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "credit_service_fixture.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "support/started_task.h"
#include "support/voucher_outcome_print.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

// The reads of the account, each as a task that ends once its read has returned.
QCoro::Task<bool> readBalance()
{
    co_await CreditService::instance().getCredits();
    co_return true;
}
QCoro::Task<bool> readBalanceToPay()
{
    co_await CreditService::instance().readCredits();
    co_return true;
}
QCoro::Task<bool> readLock()
{
    co_await CreditService::instance().checkLocked();
    co_return true;
}
// A free workflow node reads the account (lock flag and balance) instead of charging it.
QCoro::Task<bool> readForAFreeNode(QString uid)
{
    co_await CreditService::instance().deductForWorkflowNode("note", "Ghi chú", uid);
    co_return true;
}
QCoro::Task<bool> setUpAccount()
{
    co_await CreditService::instance().initUser();
    co_return true;
}

class CreditServiceConcurrency : public CreditServiceTest {
protected:
    // Another device writes while this process's next commit is held back: after this process has
    // read (its transaction then conflicts), or before it read at all; either way both must count.
    void otherDeviceWritesDuringTheNextCommit(std::function<void()> write)
    {
        otherDeviceDone = false;
        delayNextCommit(400);
        QTimer::singleShot(100, &session.sandbox(), [this, write] {
            write();
            otherDeviceDone = true;
        });
    }
    void putVoucher(qint64 maxUses, qint64 usedCount)
    {
        const QString fields =
            QStringLiteral(R"({"code":{"stringValue":"LAST"},"isActive":{"booleanValue":true},
            "discountCredits":{"integerValue":"100"},"maxUses":{"integerValue":"%1"},
            "usedCount":{"integerValue":"%2"}})")
                .arg(maxUses)
                .arg(usedCount);
        ASSERT_TRUE(session.put("vouchers/last", fields));
    }
    void putMarker(const QString& userDoc)
    {
        ASSERT_TRUE(session.put(userDoc + "/used_vouchers/last", R"({"code":{"stringValue":"LAST"}})"));
    }
    void awaitOtherDevice()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return otherDeviceDone; }, test::kWaitMs));
    }

    bool otherDeviceDone = false;
};

TEST_F(CreditServiceConcurrency, BalanceWrittenElsewhereMeanwhileIsNotOverwritten)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>()> operation; // true: applied
        qint64 change;
        QString type;
    };
    CreditService& s = service();
    s.bannerCost = 30;
    const Case cases[] = {
        {"a deduction",
         [&]() -> QCoro::Task<bool> {
             co_return co_await s.deductForBanner("nano-banana-pro", uid) == ChargeOutcome::Paid;
         },
         -30, "banner"},
        {"a plan purchase",
         [&]() -> QCoro::Task<bool> {
             co_return co_await s.purchaseMonthlyPlan("plan_3000", "tx-1", uid) == PlanPurchase::Applied;
         },
         3000, "plan_purchase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(1000);
        clearHistory();
        published.clear();
        otherDeviceWritesDuringTheNextCommit([this] { putCredits(900); }); // the other device charged 100
        EXPECT_TRUE(runTask(c.operation()));
        awaitOtherDevice();
        flush();
        EXPECT_EQ(storedCredits(), 900 + c.change);
        const QList<QVariantMap> entries = history();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].value("type"), QVariant(c.type));
        EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(c.change)));
        EXPECT_EQ(published, std::vector<int>{int(900 + c.change)});
        session.sandbox().clearFaults();
    }
}

TEST_F(CreditServiceConcurrency, TransferSpentElsewhereMeanwhilePaysNothingHere)
{
    const QString marker = QStringLiteral("bank_transactions/tx-5");
    putCredits(100);
    // Another device of this user bought a plan with the same transfer and commits first.
    otherDeviceWritesDuringTheNextCommit([&] {
        ASSERT_TRUE(session.put(marker, QStringLiteral(R"({"uid":{"stringValue":"%1"},
                                                         "plan":{"stringValue":"plan_5000"}})")
                                            .arg(uid)));
        putCredits(100 + 5399);
    });
    EXPECT_EQ(runTask(service().purchaseMonthlyPlan("plan_7000", "tx-5", uid)), PlanPurchase::TransferUsed);
    awaitOtherDevice();
    flush();
    EXPECT_EQ(storedCredits(), 100 + 5399);
    EXPECT_EQ(session.fields(marker)->value("plan"), QVariant("plan_5000"));
    EXPECT_NE(userFields().value("membershipPlan"), QVariant("plan_7000"));
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
}

TEST_F(CreditServiceConcurrency, VoucherRedeemedElsewhereMeanwhileIsUsedOnce)
{
    struct Case {
        const char* name;
        qint64 maxUses;
        std::function<void()> elsewhere; // the other redemption, as it lands in the database
        QString result;
        qint64 credits; // this user's balance afterwards
        bool marked;    // this user's marker exists afterwards
    };
    const QString otherUser = QStringLiteral("users/someone-else");
    const Case cases[] = {
        {"another user takes the last use", 1,
         [&] {
             putVoucher(1, 1);
             putMarker(otherUser);
         },
         "Mã khuyến mãi đã hết lượt sử dụng", 50, false},
        {"the same user on another device", 0,
         [&] {
             putVoucher(0, 1);
             putMarker(session.userDoc());
             putCredits(150);
         },
         "Bạn đã sử dụng mã này rồi", 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(50);
        putVoucher(c.maxUses, 0);
        session.documents().deleteDocument(session.userDoc() + "/used_vouchers/last");
        clearHistory();
        published.clear();
        otherDeviceWritesDuringTheNextCommit(c.elsewhere);
        EXPECT_EQ(runTask(service().redeemVoucher("last")), VoucherOutcome::refused(c.result));
        awaitOtherDevice();
        flush();
        EXPECT_EQ(session.fields("vouchers/last")->value("usedCount"), QVariant(qlonglong(1)));
        EXPECT_EQ(storedCredits(), c.credits);
        EXPECT_EQ(session.fields(session.userDoc() + "/used_vouchers/last").has_value(), c.marked);
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(published.empty());
        // And again, now that nothing runs alongside: still refused.
        EXPECT_EQ(runTask(service().redeemVoucher("LAST")), VoucherOutcome::refused(c.result));
        EXPECT_EQ(storedCredits(), c.credits);
        session.sandbox().clearFaults();
    }
}

// Reading the membership takes no turn in the balance queue: it answers while a charge waits on its
// commit, and a purchase goes on while the read hangs. A plan the read finds expired is cleared only
// in a turn of its own: a plan bought meanwhile in this process is kept and read.
TEST_F(CreditServiceConcurrency, AMembershipReadHoldsUpNoChargeAndClearsNoPlanBoughtMeanwhile)
{
    const auto account = [this](const QDateTime& expiry) {
        putUser(QStringLiteral(R"({"credits":{"integerValue":"1000"},"initialized":{"booleanValue":true},
                                  "membershipPlan":{"stringValue":"plan_3000"},
                                  "membershipExpiry":{"timestampValue":"%1"}})")
                    .arg(TypedValueCodec::formatTimestamp(expiry)));
    };
    const auto holdNext = [this](const QString& requestPath) {
        sandbox::Fault held;
        held.hold = true;
        session.sandbox().injectFault(requestPath, held);
    };
    const auto awaitHeld = [this](int requests) {
        return QTest::qWaitFor([&] { return session.sandbox().requestsAwaitingRelease() == requests; },
                               test::kWaitMs);
    };
    const QString commit = SandboxSession::methodPath(QStringLiteral("commit"));

    {
        SCOPED_TRACE("an active plan, read while a charge waits on its commit");
        account(clock.now().addDays(10));
        service().bannerCost = 30;
        holdNext(commit);
        StartedTask<ChargeOutcome> charge(service().deductForBanner("nano-banana-pro", uid));
        ASSERT_TRUE(awaitHeld(1));
        StartedTask<std::optional<QVariantMap>> reading(service().getMembership());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.done(); }, test::kWaitMs));
        EXPECT_FALSE(charge.done()) << "the read waited for the charge";
        ASSERT_TRUE(reading.value() && *reading.value()) << reading.failure().toStdString();
        EXPECT_EQ((*reading.value())->value("plan"), QVariant("plan_3000"));
        session.sandbox().releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return charge.done(); }, test::kWaitMs));
        EXPECT_EQ(charge.value(), std::optional(ChargeOutcome::Paid));
    }
    {
        SCOPED_TRACE("an expired plan, read before a purchase commits");
        account(clock.now().addSecs(-3600));
        holdNext(SandboxSession::requestPath(session.userDoc()));
        StartedTask<std::optional<QVariantMap>> checking(service().getMembership());
        ASSERT_TRUE(awaitHeld(1));
        holdNext(commit);
        StartedTask<PlanPurchase> purchase(service().purchaseMonthlyPlan("plan_5000", "tx-7", uid));
        ASSERT_TRUE(awaitHeld(2)) << "the purchase waited for the read";
        EXPECT_FALSE(checking.done());
        // The read is answered first (the plan as expired), then the purchase commits.
        session.sandbox().releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return purchase.done() && checking.done(); }, test::kWaitMs));
        EXPECT_EQ(purchase.value(), std::optional(PlanPurchase::Applied));
        ASSERT_TRUE(checking.value() && *checking.value()) << checking.failure().toStdString();
        EXPECT_EQ((*checking.value())->value("plan"), QVariant("plan_5000"));
        EXPECT_EQ(userFields().value("membershipPlan"), QVariant("plan_5000"));
        EXPECT_EQ(storedCredits(), 1000 + 5399);
    }
}

TEST_F(CreditServiceConcurrency, ChargeGoesOnlyToTheUserWhoStartedTheRun)
{
    const QString ada = uid;
    const QString bob = session.signIn("bob@example.org", "secret-pw-2");
    ASSERT_FALSE(bob.isEmpty());
    const QString adaDoc = "users/" + ada;
    const QString bobDoc = "users/" + bob;
    const auto credits = [&](const QString& doc) {
        return session.fields(doc)->value("credits").toLongLong();
    };
    const auto entries = [&](const QString& doc) { return session.collection(doc + "/transactions").size(); };
    struct Case {
        const char* name;
        std::function<void()> beforeTheCharge; // what happens between the run's start and its charge
        bool charged;
    };
    const Case cases[] = {
        {"the same user stays signed in", [] {}, true},
        {"signed out meanwhile", [&] { session.signOut(); }, false},
        {"another user signed in meanwhile", [&] { session.signIn("bob@example.org", "secret-pw-2"); },
         false},
    };
    service().bannerCost = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(session.signIn(), ada);
        ASSERT_TRUE(session.put(adaDoc, R"({"credits":{"integerValue":"1000"}})"));
        ASSERT_TRUE(session.put(bobDoc, R"({"credits":{"integerValue":"500"}})"));
        for (const QString& doc : {adaDoc, bobDoc}) {
            for (const auto& [path, stored] : session.documents().store().children(doc + "/transactions"))
                session.documents().deleteDocument(path);
        }
        service().notifyCredits(7);
        flush();
        published.clear();

        const QString runUser = service().uid(); // taken when the run starts
        c.beforeTheCharge();
        EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro", runUser)),
                  c.charged ? ChargeOutcome::Paid : ChargeOutcome::Refused);
        flush();
        EXPECT_EQ(credits(adaDoc), c.charged ? 970 : 1000);
        EXPECT_EQ(entries(adaDoc), c.charged ? 1 : 0);
        EXPECT_EQ(credits(bobDoc), 500);
        EXPECT_EQ(entries(bobDoc), 0);
        EXPECT_EQ(published, c.charged ? std::vector<int>{970} : std::vector<int>{});
        EXPECT_EQ(service().cachedCredits(), c.charged ? 970 : 7);
    }
}

// Ada's charge was not confirmed, so her next successful read owes the screens her balance. That read
// returns only after bob has signed in: nothing of ada's may reach bob's session, neither published
// nor kept as the cached balance or the lock flag, and what was owed to ada's screens is dropped.
TEST_F(CreditServiceConcurrency, AReadReturningAfterASwitchLeavesTheNewSessionAlone)
{
    const QString ada = uid;
    const QString bob = session.signIn("bob@example.org", "secret-pw-2");
    ASSERT_TRUE(session.put("users/" + bob,
                            R"({"credits":{"integerValue":"0"},"initialized":{"booleanValue":true}})"));
    const QString commit = SandboxSession::methodPath(QStringLiteral("commit"));
    const QString adasDocument = SandboxSession::requestPath("users/" + ada);
    struct Case {
        const char* name;
        QString held; // the request held until bob has signed in
        std::function<QCoro::Task<bool>()> read;
    };
    const Case cases[] = {
        {"getCredits", adasDocument, readBalance},
        {"readCredits", adasDocument, readBalanceToPay},
        {"checkLocked", adasDocument, readLock},
        {"readAccount", adasDocument, [ada] { return readForAFreeNode(ada); }},
        // The account is set up already: its sign-up transaction only reads it.
        {"initUser", adasDocument, setUpAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(session.signIn(), ada);
        service().resetForTest();
        service().bannerCost = 20;
        putCredits(50);

        // The charge is applied, its answer lost, and the back end out of reach while it settles.
        sandbox::Fault lost;
        lost.close = sandbox::Fault::Close::AfterApplying;
        session.sandbox().injectFault(commit, lost);
        {
            sandbox::Fault closed;
            closed.close = sandbox::Fault::Close::WithoutApplying;
            const auto outage = faultEveryRequestFromTheFirstWait(closed);
            ASSERT_EQ(runTask(service().deductForBanner("nano-banana-pro", ada)),
                      ChargeOutcome::NotConfirmed);
        }
        session.sandbox().clearFaults();
        ASSERT_EQ(storedCredits(), 30);
        ASSERT_TRUE(session.documents().lockAccount(ada, true));

        sandbox::Fault held;
        held.hold = true;
        session.sandbox().injectFault(c.held, held);
        StartedTask<bool> reading(c.read());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return session.sandbox().requestsAwaitingRelease() == 1; }, test::kWaitMs));
        ASSERT_EQ(session.signIn("bob@example.org", "secret-pw-2"), bob);
        flush();
        published.clear();
        const int cachedInBobsSession = service().cachedCredits();
        const bool lockedInBobsSession = service().isLocked;

        session.sandbox().releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.done(); }, test::kWaitMs));
        flush();
        EXPECT_TRUE(published.empty()) << "first published: " << published.front();
        EXPECT_EQ(service().cachedCredits(), cachedInBobsSession);
        EXPECT_EQ(service().isLocked, lockedInBobsSession);

        // Bob's own read keeps his balance and owes nothing; nor does ada's once she is back.
        EXPECT_EQ(runTask(service().getCredits()), 0);
        EXPECT_EQ(runTask(service().checkLocked()), false);
        ASSERT_EQ(session.signIn(), ada);
        EXPECT_EQ(runTask(service().getCredits()), 30);
        flush();
        EXPECT_TRUE(published.empty());
        EXPECT_EQ(service().cachedCredits(), 30);
        ASSERT_TRUE(session.documents().lockAccount(ada, false));
    }
}

} // namespace
} // namespace velantis::test

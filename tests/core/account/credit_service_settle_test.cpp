// Balance changes whose commit answer is lost, against the sandbox's fault injector: each is settled
// by running it again with the same history entry, so it is applied exactly once and the user is
// told what happened; a back end that stays out of reach leaves it "not confirmed" until the next
// balance read.
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <optional>

#include "credit_service_fixture.h"
#include "platform/document_client.h"
#include "support/run_task.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/document_store.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;
using Close = sandbox::Fault::Close;

// Short enough for a quick test, long enough that an unfaulted request never nears it under load;
// the held answers below outlast it by far.
constexpr auto kClientTimeout = 2000ms;

enum class Change { Deduction, PlanPurchase, Voucher };
enum class CommitFault {
    AnswerLost,
    AppliedLate,
    ClosedUnapplied,
    ServerErrorUnapplied,
    ShortDelay,
    ServerErrorAfterApplyingEveryTime
};

struct ChangeSpec {
    const char* name;
    qint64 amount;     // the history entry's amount
    QString type;      // the history entry's type
    QString succeeded; // the outcome told to the user, printed
};

ChangeSpec specOf(Change change)
{
    switch (change) {
    case Change::Deduction:
        return {"deduction", -30, QStringLiteral("banner"), QStringLiteral("paid")};
    case Change::PlanPurchase:
        return {"plan purchase", 3000, QStringLiteral("plan_purchase"), QStringLiteral("applied")};
    case Change::Voucher:
        return {"voucher", 100, QStringLiteral("voucher"), QStringLiteral("redeemed")};
    }
    return {};
}

const char* nameOf(CommitFault fault)
{
    switch (fault) {
    case CommitFault::AnswerLost:
        return "AppliedAnswerLost";
    case CommitFault::AppliedLate:
        return "AppliedAfterTheClientGaveUp";
    case CommitFault::ClosedUnapplied:
        return "ClosedWithoutApplying";
    case CommitFault::ServerErrorUnapplied:
        return "InternalErrorWithoutApplying";
    case CommitFault::ShortDelay:
        return "DelayedLessThanTheTimeOut";
    case CommitFault::ServerErrorAfterApplyingEveryTime:
        return "EveryCommitAppliedThenAnsweredWithAServerError";
    }
    return "";
}

class CreditServiceSettle : public CreditServiceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreditServiceTest::SetUp());
        DocumentClient::instance().setRequestTimeoutForTest(kClientTimeout);
        service().bannerCost = 30;
        putCredits(1000);
        ASSERT_TRUE(
            session.put("vouchers/sale", R"({"code":{"stringValue":"SALE"},"isActive":{"booleanValue":true},
                                                     "discountCredits":{"integerValue":"100"}})"));
    }
    void TearDown() override
    {
        // The held answers end before the next test's sandbox starts.
        EXPECT_TRUE(QTest::qWaitFor([this] { return session.sandbox().heldRequests() == 0; }, kWaitMs));
        DocumentClient::instance().setRequestTimeoutForTest(DocumentClient::kRequestTimeout);
        CreditServiceTest::TearDown();
    }

    // Runs the change and gives what the user is told: "paid", "applied", "redeemed" on success,
    // "not confirmed" when it could not be settled, anything else as it is.
    QString run(Change change)
    {
        switch (change) {
        case Change::Deduction: {
            const ChargeOutcome outcome = runTask(service().deductForBanner("nano-banana-pro", uid));
            return outcome == ChargeOutcome::Paid           ? QStringLiteral("paid")
                   : outcome == ChargeOutcome::NotConfirmed ? QStringLiteral("not confirmed")
                                                            : QStringLiteral("refused");
        }
        case Change::PlanPurchase: {
            const PlanPurchase outcome = runTask(service().purchaseMonthlyPlan("plan_3000", "tx-1", uid));
            return outcome == PlanPurchase::Applied        ? QStringLiteral("applied")
                   : outcome == PlanPurchase::NotConfirmed ? QStringLiteral("not confirmed")
                                                           : QStringLiteral("not applied");
        }
        case Change::Voucher: {
            const VoucherOutcome outcome = runTask(service().redeemVoucher("sale"));
            switch (outcome.kind) {
            case VoucherOutcome::Kind::Redeemed:
                return QStringLiteral("redeemed");
            case VoucherOutcome::Kind::NotConfirmed:
                EXPECT_EQ(outcome.message, notConfirmedText());
                return QStringLiteral("not confirmed");
            case VoucherOutcome::Kind::NotRedeemed:
                break;
            }
            return outcome.message;
        }
        }
        return {};
    }

    // The change is in the stand-in exactly once: the balance moved by its amount, one history entry
    // written by the same commit as the balance, and the change's own once-only records.
    void expectAppliedOnce(const ChangeSpec& spec)
    {
        EXPECT_EQ(storedCredits(), 1000 + spec.amount);
        const QString entries = session.userDoc() + QStringLiteral("/transactions");
        const auto stored = session.documents().store().children(entries);
        ASSERT_EQ(stored.size(), 1);
        const auto& [entryPath, entry] = stored.first();
        const QVariantMap fields = session.fields(entryPath).value_or(QVariantMap());
        EXPECT_EQ(fields.value("type"), QVariant(spec.type));
        EXPECT_EQ(fields.value("amount"), QVariant(qlonglong(spec.amount)));
        EXPECT_EQ(entryPath.section('/', -1).size(), 20);
        const sandbox::StoredDocument* account = session.documents().store().find(session.userDoc());
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(entry->updateTime, account->updateTime) << "the entry and the balance are one commit";
        if (spec.type == QLatin1String("plan_purchase")) {
            EXPECT_EQ(session.collection("bank_transactions").size(), 1);
        }
        if (spec.type == QLatin1String("voucher")) {
            EXPECT_EQ(session.fields("vouchers/sale").value_or(QVariantMap()).value("usedCount"),
                      QVariant(qlonglong(1)));
            EXPECT_EQ(session.collection(session.userDoc() + "/used_vouchers").size(), 1);
        }
    }

    void injectCommitFault(sandbox::Fault fault)
    {
        session.sandbox().injectFault(SandboxSession::methodPath(QStringLiteral("commit")), fault);
    }

    // Moves the clock on in steps while a charge waits for a token refresh the stand-in holds, until
    // `ended`; still waiting a minute on fails the test, and the refresh is let go.
    void passTimeWhileTheRefreshIsHeld(const bool& ended, const QDateTime& start,
                                       std::chrono::milliseconds step)
    {
        while (!ended && clock.now() < start.addSecs(60)) {
            clock.advance(step);
            QTest::qWait(1);
        }
        if (!ended) {
            ADD_FAILURE() << "still waiting for the token a minute on";
            session.sandbox().releaseHeld();
        }
    }
};

// What a charge ended with and what its settling had spent by then.
struct Settled {
    ChargeOutcome outcome = ChargeOutcome::Paid;
    std::chrono::milliseconds waited{0}; // the Clock's waits, in all
    int swallowed = 0;                   // requests that got no answer
    bool ended = false;
    QDateTime endedAt; // on the Clock
};

// A banner charge; the moment it ends, the stand-in answers again.
QCoro::Task<void> chargeThenRecover(SandboxSession* session, VirtualClock* clock, QString uid, Settled* into)
{
    into->outcome =
        co_await CreditService::instance().deductForBanner(QStringLiteral("nano-banana-pro"), uid);
    into->ended = true;
    into->endedAt = clock->now();
    into->waited =
        std::accumulate(clock->waits().begin(), clock->waits().end(), std::chrono::milliseconds{0});
    into->swallowed = session->sandbox().requestsAwaitingRelease();
    session->sandbox().clearFaults();
    session->sandbox().releaseHeld();
}

class CommitAnswerCases : public CreditServiceSettle,
                          public ::testing::WithParamInterface<std::tuple<Change, CommitFault>> {};

TEST_P(CommitAnswerCases, IsAppliedOnceAndToldAsItEnded)
{
    const auto [change, commitFault] = GetParam();
    const ChangeSpec spec = specOf(change);
    sandbox::Fault fault;
    bool settles = true;
    switch (commitFault) {
    case CommitFault::AnswerLost:
        // Qt sends the commit again, which finds its transaction closed by the first copy.
        fault.close = Close::AfterApplying;
        break;
    case CommitFault::AppliedLate:
        fault.delayMs = int(3 * kClientTimeout.count()); // held until long after the client gave up
        break;
    case CommitFault::ClosedUnapplied:
        // Every copy Qt sends, until the back end is back at the first settling wait.
        fault.close = Close::WithoutApplying;
        fault.count = 0;
        break;
    case CommitFault::ServerErrorUnapplied:
        // A server error leaves the commit's fate open, though here nothing was written.
        fault.status = 500;
        fault.body = R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})";
        break;
    case CommitFault::ShortDelay:
        fault.delayMs = 100;
        settles = false;
        break;
    case CommitFault::ServerErrorAfterApplyingEveryTime:
        // For as long as the test runs: the settle finds its own entry and needs no commit of its own.
        fault.status = 500;
        fault.body = R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})";
        fault.apply = true;
        fault.count = 0;
        break;
    }
    injectCommitFault(fault);
    QObject context;
    std::unique_ptr<ClockTimer> backAgain;
    if (commitFault != CommitFault::ServerErrorAfterApplyingEveryTime)
        backAgain = clock.every(500ms, &context, [this] { session.sandbox().clearFaults(); });

    EXPECT_EQ(run(change), spec.succeeded);
    EXPECT_EQ(clock.waitSeconds(), settles ? std::vector<long long>{1} : std::vector<long long>{})
        << "settled by one more run after the first wait";
    // A commit still held is ABORTED or applied when it ends; only then is the count final.
    ASSERT_TRUE(QTest::qWaitFor([this] { return session.sandbox().heldRequests() == 0; }, kWaitMs));
    flush();
    expectAppliedOnce(spec);
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back(), storedCredits()) << "the balance shown is the stand-in's";
    EXPECT_EQ(service().cachedCredits(), storedCredits());
}

INSTANTIATE_TEST_SUITE_P(
    EveryBalanceChange, CommitAnswerCases,
    ::testing::Combine(::testing::Values(Change::Deduction, Change::PlanPurchase, Change::Voucher),
                       ::testing::Values(CommitFault::AnswerLost, CommitFault::AppliedLate,
                                         CommitFault::ClosedUnapplied, CommitFault::ServerErrorUnapplied,
                                         CommitFault::ShortDelay,
                                         CommitFault::ServerErrorAfterApplyingEveryTime)),
    [](const ::testing::TestParamInfo<std::tuple<Change, CommitFault>>& row) {
        QString name = QString::fromLatin1(specOf(std::get<0>(row.param)).name);
        name.remove(' ');
        return name.toStdString() + "_" + nameOf(std::get<1>(row.param));
    });

// The commit lands but its answer is lost, and the back end stays out of reach while the change is
// settled: the user is told "not confirmed" after the settling waits, nothing is written twice, and
// the next balance read publishes the balance the stand-in holds.
TEST_F(CreditServiceSettle, UnreachableWhileSettlingIsNotConfirmedUntilTheNextRead)
{
    for (const Change change : {Change::Deduction, Change::PlanPurchase, Change::Voucher}) {
        const ChangeSpec spec = specOf(change);
        SCOPED_TRACE(spec.name);
        putCredits(1000);
        clearHistory();
        published.clear();
        clock.clearWaits();
        sandbox::Fault lost;
        lost.close = Close::AfterApplying;
        injectCommitFault(lost);
        // From the first settling wait on, every document request finds the connection closed.
        sandbox::Fault closed;
        closed.close = Close::WithoutApplying;
        const auto outage = faultEveryRequestFromTheFirstWait(closed);

        EXPECT_EQ(run(change), QStringLiteral("not confirmed"));
        EXPECT_EQ(clock.waitSeconds(), (std::vector<long long>{1, 3, 6, 10}));
        flush();
        EXPECT_TRUE(published.empty()) << "nothing is published while unconfirmed";
        expectAppliedOnce(spec);

        session.sandbox().clearFaults();
        EXPECT_EQ(runTask(service().getCredits()), 1000 + spec.amount);
        flush();
        EXPECT_EQ(published, std::vector<int>{int(1000 + spec.amount)})
            << "the next read publishes the truth";
        EXPECT_EQ(runTask(service().getCredits()), 1000 + spec.amount);
        flush();
        EXPECT_EQ(published.size(), 1u) << "reads after that only keep the balance";
        expectAppliedOnce(spec);

        // Ready for the next change.
        session.documents().deleteDocument("bank_transactions/tx-1");
        session.documents().deleteDocument(session.userDoc() + "/used_vouchers/sale");
        ASSERT_TRUE(
            session.put("vouchers/sale", R"({"code":{"stringValue":"SALE"},"isActive":{"booleanValue":true},
                                                     "discountCredits":{"integerValue":"100"}})"));
    }
}

// The commit lands, its answer is lost, and from then on the network swallows every request. The
// settle's waits and its requests' time-outs together stay within its deadline, it ends "not
// confirmed", and a charge queued behind it on the balance queue waits no longer than that.
TEST_F(CreditServiceSettle, ASwallowingNetworkHoldsTheBalanceQueueNoLongerThanTheSettleDeadline)
{
    // Long enough that the time-outs weigh: were they not counted, the settling waits (20 s) and a
    // re-run after each would pass the deadline.
    constexpr auto kSwallowedAfter = 3500ms;
    DocumentClient::instance().setRequestTimeoutForTest(kSwallowedAfter);
    sandbox::Fault lost;
    lost.close = Close::AfterApplying;
    injectCommitFault(lost);
    sandbox::Fault held;
    held.hold = true;
    const auto swallowing = faultEveryRequestFromTheFirstWait(held);

    Settled first;
    QCoro::Task<void> settling = chargeThenRecover(&session, &clock, uid, &first);
    QCoro::Task<ChargeOutcome> queued = service().deductForBanner("nano-banana-pro", uid);
    const ChargeOutcome second = runTask(std::move(queued));
    runTask(std::move(settling));

    EXPECT_EQ(first.outcome, ChargeOutcome::NotConfirmed);
    EXPECT_GE(first.swallowed, 1) << "the settle's re-runs went unanswered";
    EXPECT_LE(first.waited + first.swallowed * kSwallowedAfter, DocumentClient::kSettleDeadline);
    EXPECT_EQ(second, ChargeOutcome::Paid);
    EXPECT_EQ(std::accumulate(clock.waits().begin(), clock.waits().end(), 0ms), first.waited)
        << "the queued charge waited for the settle only";
    flush();
    EXPECT_EQ(storedCredits(), 1000 - 2 * 30) << "the first charge was written once, the second once";
    EXPECT_EQ(history().size(), 2);
}

// The ID token runs out during the outage that settling meets, and the token service swallows its
// refresh (given up once the settle's time is over, not waited for) or fails it. Either way the
// charge is "not confirmed" within the settle's deadline, no exception reaches its caller, and a
// charge queued behind it waits no longer.
TEST_F(CreditServiceSettle, ATokenThatCannotBeHadWhileSettlingEndsItNotConfirmedInTime)
{
    for (const bool swallowed : {true, false}) {
        SCOPED_TRACE(swallowed ? "the refresh is swallowed" : "the refresh fails");
        putCredits(1000);
        clearHistory();
        clock.clearWaits();
        // A new session, whose ID token is refreshed from half a second on (five minutes before it
        // runs out).
        session.signIn();
        const QDateTime start =
            clock.now().addSecs(sandbox::IdentityService::kDefaultTokenLifetimeSec - 5 * 60).addMSecs(-500);
        clock.setNow(start);
        sandbox::Fault lost;
        lost.close = Close::AfterApplying;
        injectCommitFault(lost);
        sandbox::Fault refresh;
        refresh.count = 0;
        if (swallowed) {
            refresh.hold = true;
        } else {
            refresh.status = 503;
            refresh.body = R"({"error":{"code":503,"message":"UNAVAILABLE"}})";
        }
        const auto outage = clock.after(500ms, nullptr, [this, refresh] {
            sandbox::Fault closed;
            closed.close = Close::WithoutApplying;
            closed.count = 0;
            session.sandbox().injectFault(QStringLiteral("/v1/"), closed);
            session.sandbox().injectFault(QStringLiteral("/securetoken.googleapis.com/"), refresh);
        });

        Settled first;
        QCoro::Task<void> settling = chargeThenRecover(&session, &clock, uid, &first);
        QCoro::Task<ChargeOutcome> queued = service().deductForBanner("nano-banana-pro", uid);
        if (swallowed) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return first.ended || session.sandbox().requestsAwaitingRelease() == 1; }, kWaitMs));
            passTimeWhileTheRefreshIsHeld(first.ended, start, 1s);
        }
        EXPECT_NO_THROW(runTask(std::move(settling)));
        const ChargeOutcome second = runTask(std::move(queued));

        EXPECT_EQ(first.outcome, ChargeOutcome::NotConfirmed);
        EXPECT_LE(start.msecsTo(first.endedAt), DocumentClient::kSettleDeadline.count());
        EXPECT_EQ(clock.waitSeconds(), std::vector<long long>{1}) << "no settling wait after the token";
        EXPECT_EQ(second, ChargeOutcome::Paid);
        EXPECT_EQ(first.endedAt, clock.now()) << "the queued charge waited for the settle only";
        flush();
        EXPECT_EQ(storedCredits(), 1000 - 2 * 30) << "the first charge was written once, the second once";
        EXPECT_EQ(history().size(), 2);
    }
}

// A commit answered 503 (busy), and then the token service holds the refresh that the attempt after
// it needs. The charge may have been written, so it ends "not confirmed", within the settling
// deadline from that answer on the Clock, not after the token service's own time-out; no exception
// reaches its caller, and a charge queued behind it goes ahead at once.
TEST_F(CreditServiceSettle, ATokenHeldAfterABusyCommitEndsItNotConfirmedWithinTheSettleDeadline)
{
    // A new session, whose ID token is refreshed from 100 ms on (five minutes before it runs out):
    // after the commit, at the attempt that follows its 0.2 s back-off.
    session.signIn();
    const QDateTime start =
        clock.now().addSecs(sandbox::IdentityService::kDefaultTokenLifetimeSec - 5 * 60).addMSecs(-100);
    clock.setNow(start);
    sandbox::Fault busy;
    busy.status = 503;
    busy.body = R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})";
    injectCommitFault(busy);
    sandbox::Fault refresh;
    refresh.hold = true;
    refresh.count = 0;
    session.sandbox().injectFault(QStringLiteral("/securetoken.googleapis.com/"), refresh);
    clock.clearWaits();

    Settled first;
    QCoro::Task<void> charging = chargeThenRecover(&session, &clock, uid, &first);
    QCoro::Task<ChargeOutcome> queued = service().deductForBanner("nano-banana-pro", uid);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first.ended || session.sandbox().requestsAwaitingRelease() == 1; }, kWaitMs));
    // In steps the end is measured to.
    constexpr auto kStep = 100ms;
    passTimeWhileTheRefreshIsHeld(first.ended, start, kStep);
    EXPECT_NO_THROW(runTask(std::move(charging)));
    const ChargeOutcome second = runTask(std::move(queued));

    EXPECT_EQ(first.outcome, ChargeOutcome::NotConfirmed);
    EXPECT_LE(start.msecsTo(first.endedAt), (DocumentClient::kSettleDeadline + kStep).count());
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>{200ms})
        << "the back-off after the 503, and no settling wait after the token";
    EXPECT_EQ(second, ChargeOutcome::Paid);
    EXPECT_EQ(first.endedAt, clock.now()) << "the queued charge waited for the first one only";
    flush();
    EXPECT_EQ(storedCredits(), 1000 - 30) << "the busy commit wrote nothing, the second charge once";
    EXPECT_EQ(history().size(), 1);
}

} // namespace
} // namespace velantis::test

// CreditService's account set-up against the sandbox: the sign-up bonus exactly once (also when
// set-ups race), a locked account, the bonus never taken for 0 before the prices are known, and the
// balance and lock reads.
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "credit_service_fixture.h"
#include "platform/app_exception.h"
#include "support/run_task.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/fault.h"

namespace velantis::test {
namespace {

// Path of the prices document; setBonus writes it, and failing its reads makes the prices
// unreadable for a set-up.
const QString kCosts = QStringLiteral("config/credit_costs");

class CreditServiceAccount : public CreditServiceTest {
protected:
    // Replaces the whole prices document with just the sign-up bonus, in typed-field JSON; for
    // example, 500 is stored as {"integerValue":"500"}, with the integer sent as a string.
    void setBonus(qint64 bonus)
    {
        put(kCosts, QStringLiteral(R"({"signupBonus":{"integerValue":"%1"}})").arg(bonus));
    }
    // Returns the captured console lines that contain the text, so a test can check both what a
    // log line says and how many times it appears.
    QStringList linesWith(const QString& text) const { return console.lines().filter(text); }
};

TEST_F(CreditServiceAccount, NewAccountGetsTheConfiguredBonusOnceWhenTwoSetUpsRace)
{
    setBonus(500);
    // Set up twice at once, as a sign-in and the dashboard opening can.
    QCoro::Task<void> first = service().initUser();
    QCoro::Task<void> second = service().initUser();
    runTask(std::move(first));
    runTask(std::move(second));
    flush();

    const QVariantMap account = userFields();
    EXPECT_EQ(account.value("credits"), QVariant(qlonglong(500)));
    EXPECT_EQ(account.value("initialized"), QVariant(true));
    const QList<QVariantMap> entries = history();
    // A single history entry shows that only one of the racing set-ups granted the bonus.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("type"), QVariant("signup_bonus"));
    EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(500)));
    EXPECT_EQ(entries[0].value("description"), QVariant("Xu chào mừng"));
    // The entry carries the fixture's clock time, not the wall clock.
    EXPECT_EQ(entries[0].value("createdAt").toDateTime(), clock.now());
    EXPECT_EQ(linesWith("CreditService: New user"),
              QStringList{"CreditService: New user +500 credits (atomic)"});
    EXPECT_EQ(linesWith("CreditService: Existing user"),
              QStringList{"CreditService: Existing user, credits=500"});
    // Each set-up publishes the balance (the user listener may add one more of the same).
    EXPECT_GE(std::count(published.begin(), published.end(), 500), 2);
    // Every published value is 500, so no earlier value such as 0 ever reached the screens.
    EXPECT_EQ(std::count(published.begin(), published.end(), 500), qsizetype(published.size()));
    EXPECT_FALSE(service().isLocked);

    // A third set-up on an account that is already initialized must add no second entry and leave
    // the balance alone.
    runTask(service().initUser()); // the next sign-in
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(userFields().value("credits"), QVariant(qlonglong(500)));
}

TEST_F(CreditServiceAccount, AnotherDeviceSettingTheAccountUpMeanwhileWins)
{
    setBonus(500);
    // The commit is held back while another device sets the account up; whether that lands before
    // or after this transaction's read, the transaction must not grant a second bonus.
    sandbox::Fault slowCommit;
    // The commit is delayed 400 ms, and the other device writes at 100 ms, so its write lands
    // while this transaction is still pending.
    slowCommit.delayMs = 400;
    session.sandbox().injectFault(SandboxSession::methodPath("commit"), slowCommit);
    QTimer::singleShot(100, &session.sandbox(), [this] {
        putUser(R"({"credits":{"integerValue":"900"},"initialized":{"booleanValue":true}})");
    });
    runTask(service().initUser());
    flush();

    // The other device's 900 is kept; the 500 bonus is neither added nor written over it.
    EXPECT_EQ(storedCredits(), 900);
    EXPECT_TRUE(history().isEmpty());
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(std::count(published.begin(), published.end(), 900), qsizetype(published.size()));
    EXPECT_EQ(linesWith("CreditService: Existing user"),
              QStringList{"CreditService: Existing user, credits=900"});
}

TEST_F(CreditServiceAccount, DocumentWithoutInitializedIsSetUpAsNewKeepingItsOtherFields)
{
    setBonus(300);
    // The document has credits but no initialized flag, so the set-up replaces 42 with the bonus
    // 300 rather than adding to it (which would give 342), and keeps the unrelated field.
    putUser(R"({"credits":{"integerValue":"42"},"notifLastRead":{"stringValue":"2026-01-01T00:00:00Z"}})");
    runTask(service().initUser());
    const QVariantMap account = userFields();
    EXPECT_EQ(account.value("credits"), QVariant(qlonglong(300)));
    EXPECT_EQ(account.value("initialized"), QVariant(true));
    EXPECT_EQ(account.value("notifLastRead"), QVariant("2026-01-01T00:00:00Z"));
    EXPECT_EQ(history().size(), 1);
}

TEST_F(CreditServiceAccount, LockedAccountIsReportedLockedAndLeftAlone)
{
    setBonus(500);
    ASSERT_TRUE(session.documents().lockAccount(uid, true));
    runTask(service().initUser());
    flush();
    EXPECT_TRUE(service().isLocked);
    // A locked account publishes a balance of 0 exactly once and writes nothing.
    EXPECT_EQ(published, std::vector<int>{0});
    EXPECT_EQ(linesWith("CreditService: Account is LOCKED").size(), 1);
    EXPECT_FALSE(userFields().contains("credits"));
    EXPECT_FALSE(userFields().contains("initialized"));
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(CreditServiceAccount, UnreadablePricesLeaveANewAccountUntouchedUntilTheNextSetUp)
{
    setBonus(500);
    failNext(kCosts, 500, 0); // every read of the prices fails, the listener's too
    // isLocked is set to true first, so the test can show that a failed set-up does not reset it.
    service().isLocked = true;
    EXPECT_THROW(runTask(service().initUser()), AppException);
    flush();
    // No user document exists at all, so not even a zero-credit account was created.
    EXPECT_FALSE(session.fields(session.userDoc()).has_value()) << "no bonus of 0 was granted";
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(service().isLocked) << "a failed set-up changes no state";

    // Once reads work again, the next set-up grants the configured 500.
    session.sandbox().clearFaults();
    runTask(service().initUser());
    EXPECT_EQ(storedCredits(), 500);
    EXPECT_EQ(history().size(), 1);
}

TEST_F(CreditServiceAccount, UnreadablePricesDoNotHinderAnExistingAccount)
{
    putCredits(80);
    failNext(kCosts, 500, 0);
    runTask(service().initUser());
    flush();
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(std::count(published.begin(), published.end(), 80), qsizetype(published.size()));
    EXPECT_EQ(storedCredits(), 80);
}

TEST_F(CreditServiceAccount, FailedTransactionEndsTheSetUpWithItsError)
{
    // Seeds the cached balance with 7 and then clears the published list, so only what the set-up
    // itself publishes is counted.
    service().notifyCredits(7);
    flush();
    published.clear();
    sandbox::Fault refused;
    refused.status = 403;
    refused.body = R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})";
    refused.count = 0;
    session.sandbox().injectFault(SandboxSession::methodPath("beginTransaction"), refused);
    try {
        runTask(service().initUser());
        ADD_FAILURE() << "no error";
    } catch (const AppException& error) {
        // The exception message starts with the status taken from the error body.
        EXPECT_TRUE(error.message().startsWith("PERMISSION_DENIED")) << error.message().toStdString();
    }
    flush();
    // A set-up that fails at beginTransaction leaves the cached balance at 7 and publishes
    // nothing.
    EXPECT_EQ(service().cachedCredits(), 7);
    EXPECT_TRUE(published.empty());
}

TEST_F(CreditServiceAccount, BalanceReadsKeepTheirContract)
{
    struct Case {
        const char* name;
        QString typedFields; // empty: no document
        bool failRead;
        int balance;
    };
    // A missing document, a missing credits field, a null credits field and a failed read all give
    // a balance of 0.
    const Case cases[] = {
        {"a balance", R"({"credits":{"integerValue":"250"}})", false, 250},
        {"no document", {}, false, 0},
        {"no credits", R"({"locked":{"booleanValue":false}})", false, 0},
        {"null credits", R"({"credits":{"nullValue":null}})", false, 0},
        {"a failed read", R"({"credits":{"integerValue":"250"}})", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user document is deleted in each case, so fields from the previous case cannot carry
        // over.
        session.documents().deleteDocument(session.userDoc());
        if (!c.typedFields.isEmpty())
            putUser(c.typedFields);
        if (c.failRead)
            failNext(session.userDoc());
        // The cache is first set to -1, so a matching cachedCredits afterwards proves that
        // getCredits stored its result; getCredits updates the cache but publishes nothing.
        service().notifyCredits(-1);
        flush();
        published.clear();
        EXPECT_EQ(runTask(service().getCredits()), c.balance);
        EXPECT_EQ(service().cachedCredits(), c.balance);
        flush();
        EXPECT_TRUE(published.empty());
    }
    // Credits of the wrong type throw instead of counting as 0, unlike a null value.
    for (const char* malformed :
         {R"({"credits":{"stringValue":"12"}})", R"({"credits":{"doubleValue":12.5}})"}) {
        putUser(malformed);
        EXPECT_THROW(runTask(service().getCredits()), AppException) << malformed;
    }

    putUser(R"({"locked":{"booleanValue":true}})");
    // checkLocked returns the flag and also stores it in isLocked; a failed read clears the flag
    // again.
    EXPECT_TRUE(runTask(service().checkLocked()));
    EXPECT_TRUE(service().isLocked);
    failNext(session.userDoc());
    EXPECT_FALSE(runTask(service().checkLocked())) << "a failed read counts as not locked";
    EXPECT_FALSE(service().isLocked);
}

TEST_F(CreditServiceAccount, SignedOutNothingIsReadOrStarted)
{
    putCredits(80);
    // After sign-out, uid falls back to "anonymous".
    session.signOut();
    service().notifyCredits(5);
    service().isLocked = true;
    flush();
    published.clear();
    EXPECT_EQ(service().uid(), "anonymous");
    EXPECT_EQ(service().userDocPath(), "users/anonymous");
    // With no signed-in user, getCredits returns 0 but keeps the cached 5, checkLocked returns
    // false but leaves isLocked true, and initUser starts no config subscriptions.
    EXPECT_EQ(runTask(service().getCredits()), 0);
    EXPECT_EQ(service().cachedCredits(), 5);
    EXPECT_FALSE(runTask(service().checkLocked()));
    EXPECT_TRUE(service().isLocked);
    runTask(service().initUser());
    EXPECT_TRUE(service().configSubscriptions().isEmpty());
    flush();
    EXPECT_TRUE(published.empty());
}

} // namespace
} // namespace velantis::test

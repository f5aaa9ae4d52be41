// DocumentClient against the sandbox's document database: a snapshot stream that sees another
// client's change, merge writes, and transactions that commit or lose a race and run again.
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/document_client.h"
#include "support/json_values.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::jsonObject;
using test::runTask;

class DocumentClientSandbox : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        // Stops this SetUp when the sandbox itself failed to start.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        documents = sandbox->service<sandbox::DocumentService>();
        identity = sandbox->service<sandbox::IdentityService>();
        // Two accounts exist, but only uid gets a token. The other user's document is what the
        // access-rule tests are refused.
        uid = identity->createUser("ada@example.org", "secret1");
        other = identity->createUser("bo@example.org", "secret1");
        const QString token = QString::fromLatin1(identity->issueIdToken(uid));
        client().setTokenProvider(
            [token](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return token; });
    }

    // Same shared instance the requests tests use.
    static DocumentClient& client() { return DocumentClient::instance(); }
    QString userDoc() const { return "users/" + uid; }
    // Another client's write, straight into the database.
    void put(const QString& path, const char* fields)
    {
        ASSERT_TRUE(documents->setDocument(path, jsonObject(fields)));
    }
    // Parses the stored integerValue string. A missing document or field gives an empty string, so
    // the result is 0.
    qlonglong storedCredits() const
    {
        return documents->document(userDoc())
            .value_or(QJsonObject())
            .value("credits")
            .toObject()
            .value("integerValue")
            .toString()
            .toLongLong();
    }

    // Declared before scopedClock so it is built first and outlives the scope that installs it.
    // Poll timers and back-off waits then run on this clock, and the tests advance or read it by
    // hand.
    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    sandbox::DocumentService* documents = nullptr;
    sandbox::IdentityService* identity = nullptr;
    QString uid;
    QString other;
};

TEST_F(DocumentClientSandbox, SnapshotStreamSeesAnotherClientsChangeWithinOneInterval)
{
    // Owns the subscription, so resetting it later ends the stream.
    auto context = std::make_unique<QObject>();
    QList<DocumentSnapshot> snapshots;
    QPointer<DocumentSubscription> subscription = client().watchDocument(userDoc(), context.get());
    QObject::connect(subscription, &DocumentSubscription::snapshot, context.get(),
                     [&](const DocumentSnapshot& snapshot) { snapshots.append(snapshot); });

    // The first snapshot arrives without advancing the clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshots.size() == 1; }, test::kWaitMs));
    EXPECT_FALSE(snapshots[0].exists) << "a missing document is a state too";

    put(userDoc(), R"({"locked":{"booleanValue":true},"credits":{"integerValue":"40"}})");
    // One poll interval on the virtual clock is enough for the next poll to pick up the put.
    clock.advance(client().pollInterval());
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshots.size() == 2; }, test::kWaitMs));
    EXPECT_TRUE(snapshots[1].exists);
    // booleanValue decodes to a bool and integerValue to a qlonglong.
    EXPECT_EQ(snapshots[1].fields.value("locked"), QVariant(true));
    EXPECT_EQ(snapshots[1].fields.value("credits"), QVariant(qlonglong(40)));
    EXPECT_FALSE(snapshots[1].updateTime.isEmpty());

    context.reset();
    // The subscription is deleted with its context, and the QPointer goes null.
    EXPECT_TRUE(subscription.isNull());
    EXPECT_EQ(clock.activeTimerCount(), 0) << "polling stops with the subscriber";
}

TEST_F(DocumentClientSandbox, AccessRulesReachTheStreamAsAnError)
{
    QObject context;
    QStringList errors;
    // uid's token may not read the other user's document.
    DocumentSubscription* subscription = client().watchDocument("users/" + other, &context);
    QObject::connect(subscription, &DocumentSubscription::error, &context,
                     [&](const QString& message) { errors.append(message); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, test::kWaitMs));
    EXPECT_TRUE(errors[0].startsWith("PERMISSION_DENIED")) << errors[0].toStdString();
}

TEST_F(DocumentClientSandbox, MergeWriteKeepsOtherFieldsAndReplaceDoesNot)
{
    put(userDoc(),
        R"({"credits":{"integerValue":"5"},"notifLastRead":{"stringValue":"2026-01-01T00:00:00Z"}})");
    ASSERT_TRUE(runTask(client().setDocument(userDoc(), {{"credits", 50}, {"initialized", true}}, true)).ok);
    QJsonObject stored = documents->document(userDoc()).value_or(QJsonObject());
    // The merge updates credits, adds initialized and keeps notifLastRead. QJsonObject lists its
    // keys sorted.
    EXPECT_EQ(stored.keys(), (QStringList{"credits", "initialized", "notifLastRead"}));
    EXPECT_EQ(storedCredits(), 50);

    ASSERT_TRUE(runTask(client().setDocument(userDoc(), {{"credits", 1}}, false)).ok);
    stored = documents->document(userDoc()).value_or(QJsonObject());
    // The replace leaves only the fields it sent.
    EXPECT_EQ(stored.keys(), QStringList{"credits"});

    const DocumentResult denied = runTask(client().setDocument("users/" + other, {{"credits", 1}}, true));
    EXPECT_FALSE(denied.ok);
    EXPECT_TRUE(denied.error.startsWith("PERMISSION_DENIED")) << denied.error.toStdString();
}

// The sign-up bonus: read the account; when it is not set up yet, merge the bonus and add the
// history entry in the same commit.
QCoro::Task<void> grantBonus(DocumentTransaction& transaction, QString path, qlonglong bonus, bool* granted)
{
    const DocumentSnapshot account = co_await transaction.get(path);
    *granted = !account.fields.value("initialized").toBool();
    if (*granted) {
        transaction.set(path, {{"credits", bonus}, {"initialized", true}}, true);
        transaction.create(path + "/transactions",
                           {{"type", QStringLiteral("signup_bonus")}, {"amount", bonus}});
    }
}

TEST_F(DocumentClientSandbox, ReadThenWriteTransactionCommitsOnce)
{
    // An unrelated field the merge must keep.
    put(userDoc(), R"({"notifLastRead":{"stringValue":"x"}})");
    bool granted = false;
    const QString path = userDoc();
    DocumentResult result = runTask(client().runTransaction(
        [&](DocumentTransaction& transaction) { return grantBonus(transaction, path, 50, &granted); }));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(granted);
    EXPECT_EQ(storedCredits(), 50);
    EXPECT_TRUE(documents->document(userDoc()).value_or(QJsonObject()).contains("notifLastRead"));
    // Exactly one history entry was created with the bonus.
    ASSERT_EQ(documents->store().children(userDoc() + "/transactions").size(), 1);

    // The second sign-in finds the account set up and writes nothing.
    result = runTask(client().runTransaction(
        [&](DocumentTransaction& transaction) { return grantBonus(transaction, path, 50, &granted); }));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(granted);
    EXPECT_EQ(documents->store().children(userDoc() + "/transactions").size(), 1);
    EXPECT_TRUE(clock.waits().empty()) << "no conflict, no back-off";
}

TEST_F(DocumentClientSandbox, ConcurrentWriteMakesTheTransactionRunAgainAndEndRight)
{
    put(userDoc(), R"({"credits":{"integerValue":"10"}})");
    int runs = 0;
    const QString path = userDoc();
    const DocumentResult result =
        runTask(client().runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            ++runs;
            const DocumentSnapshot account = co_await transaction.get(path);
            // This write changes the document after the read, so the first commit's updateTime
            // precondition no longer holds.
            if (runs == 1) // another client adds 100 between this read and the commit
                put(path, R"({"credits":{"integerValue":"110"}})");
            // First run: 10 + 5, a commit that is rejected. Second run: reads 110 and writes 115.
            transaction.set(path, {{"credits", account.fields.value("credits").toLongLong() + 5}}, true);
        }));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(storedCredits(), 115) << "the concurrent write is not lost";
}

TEST_F(DocumentClientSandbox, TransactionThatKeepsLosingGivesUpAfterFiveRuns)
{
    put(userDoc(), R"({"credits":{"integerValue":"0"}})");
    int runs = 0;
    const QString path = userDoc();
    const DocumentResult result =
        runTask(client().runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            ++runs;
            const DocumentSnapshot account = co_await transaction.get(path);
            // After every read the stored value moves to runs × 1000, so each commit's
            // precondition is stale. The last put, in run five, leaves 5000.
            put(path,
                QByteArray(R"({"credits":{"integerValue":")" + QByteArray::number(runs * 1000) + R"("}})")
                    .constData());
            transaction.set(path, {{"credits", account.fields.value("credits").toLongLong() + 1}}, true);
        }));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("ABORTED")) << result.error.toStdString();
    EXPECT_EQ(runs, DocumentClient::kMaxTransactionAttempts);
    // 5000 is the fifth put untouched; none of the +1 commits landed.
    EXPECT_EQ(storedCredits(), 5000) << "no lost-race commit was applied";
    // Four waits between five runs, doubling from 200 ms.
    const std::vector<std::chrono::milliseconds> backoffs{200ms, 400ms, 800ms, 1600ms};
    EXPECT_EQ(clock.waits(), backoffs);
}

} // namespace
} // namespace velantis

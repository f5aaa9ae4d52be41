// DocumentClient when the database stops accepting the token it was given (HTTP 401: a revoked
// token, a restarted back end): one replacement token and one more try for every operation, and
// where that cannot help (no replacement, a second 401, a 403) the failure the caller always had.
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/app_exception.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

LocalHttpResponse json(int status, const QByteArray& text)
{
    return LocalHttpResponse::text(status, text, "application/json; charset=UTF-8");
}

LocalHttpResponse healthy(const LocalHttpRequest& request)
{
    if (request.path.endsWith(":beginTransaction"))
        return json(200, R"({"transaction":"t-1"})");
    if (request.path.endsWith(":commit"))
        return json(200, R"({"writeResults":[{}],"commitTime":"2026-01-01T00:00:03Z"})");
    if (request.path.endsWith(":rollback"))
        return json(200, "{}");
    return json(200, R"({"name":"n","fields":{"credits":{"integerValue":"10"}},)"
                     R"("updateTime":"2026-01-01T00:00:01Z"})");
}

const QByteArray kUnauthenticated =
    R"({"error":{"code":401,"message":"Request had invalid authentication credentials.","status":"UNAUTHENTICATED"}})";
const QByteArray kDenied =
    R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})";

// The peer accepts only the tokens in `accepted`; the provider hands out "tok-1", and its
// replacement when asked to replace a refused one (or throws when the refresh is to fail).
class DocumentClientTokens : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        DocumentClient& client = DocumentClient::instance();
        client.setBaseUrlForTest(server.origin() + kRoot);
        // No time-out is under test here: the client waits long enough for a busy machine's server.
        client.setRequestTimeoutForTest(60s);
        client.setTokenProvider(
            [state = state](std::optional<QString> rejected) -> QCoro::Task<std::optional<QString>> {
                // With no argument the provider hands out the current token. A refused token asks
                // for a replacement, and it is recorded in `replaced` before the provider can
                // throw, so a failing refresh still counts as one request for a new token.
                if (rejected) {
                    state->replaced.append(*rejected);
                    if (state->refreshFails)
                        throw AppException(QStringLiteral("refresh refused"));
                    // With `replacement` reset (signed out), `current` becomes empty, and the
                    // client has no token to try again with.
                    state->current = state->replacement;
                }
                co_return std::optional<QString>(state->current); // a copy: QCoro moves what co_return names
            });
        // The peer reads the same State as the provider, so `revoke()` or a row's arrangement
        // takes effect on the next request.
        server.setReply([state = state](const LocalHttpRequest& request) {
            // mid(7) drops the seven characters of "Bearer ", leaving the bare token. A request
            // without the header yields an empty token, which `accepted` never holds.
            const QString token = QString::fromUtf8(request.header("Authorization")).mid(7);
            // `denied` is checked before the token, so a 403 comes back whatever token is sent,
            // and a new token cannot change the answer.
            if (state->denied)
                return json(403, kDenied);
            if (!state->accepted.contains(token))
                return json(401, kUnauthenticated);
            return healthy(request);
        });
    }
    // The client is a process-wide singleton. Resetting it keeps this test's provider, base URL
    // and streams from reaching the next test.
    void TearDown() override { DocumentClient::instance().resetForTest(); }

    // From now on the peer refuses the first token.
    void revoke() { state->accepted = QStringList{QStringLiteral("tok-2")}; }
    // Reads the bare tokens the way the reply does, in the order the server received the requests,
    // one entry per request, refused ones included.
    QStringList tokensSent() const
    {
        QStringList tokens;
        for (const LocalHttpRequest& request : server.requests())
            tokens.append(QString::fromUtf8(request.header("Authorization")).mid(7));
        return tokens;
    }
    // Counts every commit request the server saw, refused or not. This lets a case tell a commit
    // that was refused from one that never went out.
    int commits() const
    {
        int count = 0;
        for (const LocalHttpRequest& request : server.requests())
            count += request.path.endsWith(":commit") ? 1 : 0;
        return count;
    }

    // The connections use `context` as receiver, so they end when `context` is destroyed, and
    // snapshots or errors from a later stream land in the same fixture lists.
    DocumentSubscription* watch(QObject* context)
    {
        DocumentSubscription* subscription = DocumentClient::instance().watchDocument("users/u1", context);
        QObject::connect(subscription, &DocumentSubscription::snapshot, context,
                         [this](const DocumentSnapshot& snapshot) { snapshots.append(snapshot); });
        QObject::connect(subscription, &DocumentSubscription::error, context,
                         [this](const QString& message) { errors.append(message); });
        return subscription;
    }

    // Everything the provider and the peer share. A table row resets it by assigning a fresh State
    // through the pointer, which keeps both lambdas pointing at the same object.
    struct State {
        std::optional<QString> current = QStringLiteral("tok-1");
        std::optional<QString> replacement = QStringLiteral("tok-2"); // none: signed out meanwhile
        // Both tokens are accepted until `revoke()` narrows this to tok-2, or a row clears it so
        // no token works.
        QStringList accepted{QStringLiteral("tok-1"), QStringLiteral("tok-2")};
        QStringList replaced; // the tokens the provider was asked to replace
        // Makes the provider throw an AppException instead of handing out a replacement.
        bool refreshFails = false;
        // Makes the peer answer 403 to every request, whatever token it carries.
        bool denied = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    // While scopedClock lives, the client's polls and back-off waits follow this virtual clock. A
    // test advances it by hand, and can count the waits asked for and the timers still running.
    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    test::ScriptedHttpServer server;
    QList<DocumentSnapshot> snapshots;
    QStringList errors;
};

TEST_F(DocumentClientTokens, EveryOperationRefusedOnceGetsOneNewTokenAndSucceeds)
{
    DocumentClient& client = DocumentClient::instance();
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    int runs = 0;
    // Each case lets tok-1 be refused at a different request: a plain write, the transaction's
    // first read, its commit, or its begin.
    const Case cases[] = {
        {"merge write",
         [&] {
             revoke();
             EXPECT_TRUE(runTask(client.setDocument("users/u1", {{"credits", 60}}, true)).ok);
         }},
        {"transaction refused at its read",
         [&] {
             // `revoke()` runs inside the body, so the transaction has begun with tok-1 and its
             // get is the request refused. The re-run revokes again, which changes nothing because
             // only tok-2 is accepted by then.
             const DocumentResult result =
                 runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                     ++runs;
                     revoke();
                     co_await transaction.get("users/u1");
                     transaction.set("users/u1", {{"credits", 60}}, true);
                 }));
             EXPECT_TRUE(result.ok) << result.error.toStdString();
             // The first attempt stopped at its read, so it never committed, and only the re-run's
             // commit is counted.
             EXPECT_EQ(runs, 2) << "the spoiled attempt runs again";
             EXPECT_EQ(commits(), 1);
         }},
        {"transaction refused at its commit",
         [&] {
             const DocumentResult result =
                 runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                     ++runs;
                     co_await transaction.get("users/u1");
                     transaction.set("users/u1", {{"credits", 60}}, true);
                     // Revoking after the set leaves the commit as the first request sent with
                     // tok-1 after the revocation.
                     revoke();
                 }));
             EXPECT_TRUE(result.ok) << result.error.toStdString();
             EXPECT_EQ(runs, 2);
             EXPECT_EQ(commits(), 2) << "the refused commit wrote nothing, the second one counts";
         }},
        {"transaction refused at its start",
         [&] {
             // Revoked before the call, so the very first request, the transaction's begin, is
             // refused. The body only runs once the new token has begun the transaction.
             revoke();
             const DocumentResult result =
                 runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                     ++runs;
                     co_await transaction.get("users/u1");
                     transaction.set("users/u1", {{"credits", 60}}, true);
                 }));
             EXPECT_TRUE(result.ok) << result.error.toStdString();
             EXPECT_EQ(runs, 1);
             // A 401 is retried at once with the new token. A recorded wait would mean it had been
             // handled like a contention retry.
             EXPECT_EQ(clock.waits().size(), 0u) << "no back-off: it was no conflict";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *state = State{};
        // `runs` and the server's and clock's records are shared by every case, so each is cleared
        // before the next case runs.
        runs = 0;
        server.clearRequests();
        clock.clearWaits();
        c.run();
        // The provider was asked exactly once, with tok-1. A second entry would mean a second
        // forced refresh.
        EXPECT_EQ(state->replaced.join(','), "tok-1") << "one forced refresh, for the refused token";
        EXPECT_EQ(tokensSent().last(), "tok-2");
        // Holds only if every tok-1 request precedes the first tok-2 one. For example,
        // tok-1,tok-2,tok-2 gives a count of 1 and an index of 1, while tok-1,tok-2,tok-1 would
        // give 2 against 1.
        EXPECT_EQ(tokensSent().count("tok-1"), tokensSent().indexOf("tok-2"))
            << "the new token from the retry on";
    }
}

TEST_F(DocumentClientTokens, AStreamThatGotANewTokenGoesOnPolling)
{
    QObject context;
    QPointer<DocumentSubscription> subscription = watch(&context);
    // The first read, made with tok-1, must have given its snapshot and finished before the token
    // is revoked.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return snapshots.size() == 1 && !subscription->isReading(); }, test::kWaitMs));
    revoke();
    for (int poll = 0; poll < 3; ++poll) {
        // Each step of one poll interval makes the stream read once. The wait below lets that
        // read, and any retry it needs, finish before the next step.
        clock.advance(DocumentClient::instance().pollInterval());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !subscription->isReading(); }, test::kWaitMs));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(subscription->hasEnded());
    // The stream's timer is still running, so polling was not ended by the refused token.
    EXPECT_EQ(clock.activeTimerCount(), 1);
    EXPECT_EQ(state->replaced.join(','), "tok-1");
    // One initial read with tok-1, the first poll's refused tok-1 read and its retry with tok-2,
    // then two more polls with tok-2.
    EXPECT_EQ(tokensSent().join(','), "tok-1,tok-1,tok-2,tok-2,tok-2");
}

// Where another token cannot help, the caller gets what it always got: a stream ends, a write or
// transaction fails, and the token's own failure propagates.
TEST_F(DocumentClientTokens, NoUsableReplacementEndsTheStreamAndFailsTheRequest)
{
    DocumentClient& client = DocumentClient::instance();
    struct Case {
        const char* name;
        std::function<void(State&)> arrange;
        QStringList replaced;
        const char* streamError;
    };
    // Rows and their outcomes. A failing refresh reports its exception and asks for one
    // replacement. A second 401 asks for one replacement and reports UNAUTHENTICATED, as does a
    // replacement that comes back empty. A 403 asks for no replacement at all.
    const Case cases[] = {
        {"the refresh fails",
         [](State& s) {
             s.accepted = QStringList{QStringLiteral("tok-2")};
             s.refreshFails = true;
         },
         {"tok-1"},
         "Exception: refresh refused"},
        {"the new token is refused too", [](State& s) { s.accepted.clear(); }, {"tok-1"}, "UNAUTHENTICATED"},
        {"signed out meanwhile",
         [](State& s) {
             s.accepted.clear();
             s.replacement.reset();
         },
         {"tok-1"},
         "UNAUTHENTICATED"},
        {"the rules refuse the reader", [](State& s) { s.denied = true; }, {}, "PERMISSION_DENIED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *state = State{};
        errors.clear();
        snapshots.clear();
        c.arrange(*state);
        QObject context;
        QPointer<DocumentSubscription> subscription = watch(&context);
        // Waits for the reported error and for the read to finish, so that any retry has already
        // been made before the checks.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !errors.isEmpty() && !subscription->isReading(); }, test::kWaitMs));
        EXPECT_TRUE(subscription->hasEnded());
        EXPECT_EQ(clock.activeTimerCount(), 0) << "an ended stream polls no more";
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.value(0).contains(c.streamError)) << errors.value(0).toStdString();
        EXPECT_EQ(state->replaced.join(','), c.replaced.join(','));

        // The stream's refresh left `current` at tok-2 or empty. Restoring tok-1 makes the write
        // start with a refused token and walk the same path as the stream did.
        state->replaced.clear();
        state->current = QStringLiteral("tok-1");
        // A failing refresh surfaces as the provider's exception thrown out of setDocument. The
        // other rows give a failed result instead.
        if (state->refreshFails) {
            EXPECT_THROW(runTask(client.setDocument("users/u1", {{"credits", 1}}, true)), AppException);
        } else {
            const DocumentResult result = runTask(client.setDocument("users/u1", {{"credits", 1}}, true));
            EXPECT_FALSE(result.ok);
        }
        // The write asks for the same replacements as the stream: none after a 403, and a single
        // tok-1 otherwise, even when the new token is refused too.
        EXPECT_EQ(state->replaced.join(','), c.replaced.join(',')) << "at most one replacement per request";
    }
}

// A settling change belongs to its account. Its commit's answer is lost and another account signs
// in before a re-run asks for its token, or while the token comes: either way the re-run sends
// nothing, and the caller learns why.
TEST_F(DocumentClientTokens, ASettlingChangeSendsNothingOnceItsAccountHasLeft)
{
    DocumentClient& client = DocumentClient::instance();
    QString signedIn;
    bool switchWhileTheTokenComes = false;
    // This provider ignores which token was refused. It hands out tok-2 whenever bob is signed in,
    // and once the switch is armed it signs bob in itself, so the switch lands inside the token
    // request.
    client.setTokenProvider([&](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
        if (switchWhileTheTokenComes)
            signedIn = QStringLiteral("bob");
        co_return std::optional<QString>(signedIn == QLatin1String("bob") ? QStringLiteral("tok-2")
                                                                          : QStringLiteral("tok-1"));
    });
    int commitsSeen = 0;
    // Only the first commit of each pass fails with a 500, which gives the transaction a commit
    // whose answer is lost.
    server.setReply([&](const LocalHttpRequest& request) {
        if (request.path.endsWith(":commit") && ++commitsSeen == 1)
            return json(500, R"({"error":{"code":500,"message":"boom","status":"INTERNAL"}})");
        return healthy(request);
    });
    // First bob signs in as soon as the answer is lost, before the re-run asks for a token. Then
    // he signs in while that token request is under way.
    for (const bool whileTheTokenComes : {false, true}) {
        SCOPED_TRACE(whileTheTokenComes ? "while the token comes" : "before the token is asked for");
        signedIn = QStringLiteral("ada");
        switchWhileTheTokenComes = false;
        commitsSeen = 0;
        server.clearRequests();
        qsizetype sentBefore = 0;
        // Called when the commit's answer is lost. It records how many requests went out by then,
        // so the check below can see that nothing was sent afterwards.
        std::function<void()> answerLost = [&] {
            sentBefore = server.requests().size();
            if (whileTheTokenComes)
                switchWhileTheTokenComes = true;
            else
                signedIn = QStringLiteral("bob");
        };
        DocumentClient::TransactionBody body = [](DocumentTransaction& transaction) -> QCoro::Task<void> {
            co_await transaction.get("users/ada");
            transaction.set("users/ada", {{"credits", 60}}, true);
        };
        const DocumentResult result = runTask(
            client.runSettledTransaction(body, answerLost, [&] { return signedIn == QLatin1String("ada"); }));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.accountChanged);
        // The lost answer leaves open whether the first commit was written, and the result says so
        // along with the account change.
        EXPECT_TRUE(result.answerLost) << "the first commit's fate stays open";
        EXPECT_TRUE(result.commitSent);
        EXPECT_EQ(server.requests().size(), sentBefore) << "nothing sent after the account left";
        // bob's token never reaches the server, not even on a request the re-run starts.
        EXPECT_FALSE(tokensSent().contains("tok-2"));
    }
}

} // namespace
} // namespace velantis

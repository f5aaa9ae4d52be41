// DocumentClient when the database fails: every operation (a read inside a transaction, a merge
// write, a commit, a snapshot poll) under throttling, server errors, a time-out and answers that
// are not what they should be. Each gives its failure value, never a success.
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <vector>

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

// What a healthy database answers.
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

struct Failure {
    const char* name;
    int status; // 0: no answer in time
    QByteArray body;
    const char* reported; // contained in the reported error
    // A commit failing so may have been applied: no answer came that can be read, or a server error
    // that leaves it open (a 503 once the re-runs it asks for have given up).
    bool answerLost;
};

const Failure kFailures[] = {
    {"TooManyRequests", 429, R"({"error":{"code":429,"message":"quota","status":"RESOURCE_EXHAUSTED"}})",
     "RESOURCE_EXHAUSTED: quota", false},
    {"InternalError", 500, R"({"error":{"code":500,"message":"boom","status":"INTERNAL"}})", "INTERNAL: boom",
     true},
    {"Unavailable", 503, R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})",
     "UNAVAILABLE: busy", true},
    {"BadGatewayPage", 502, "<html><body>Bad Gateway</body></html>", "HTTP 502", true},
    {"DeadlineExceeded", 504, R"({"error":{"code":504,"message":"slow","status":"DEADLINE_EXCEEDED"}})",
     "DEADLINE_EXCEEDED: slow", true},
    // What a commit sent again after a dropped connection is told when its first copy closed the
    // transaction.
    {"TransactionClosed", 400,
     R"({"error":{"code":400,"message":"The referenced transaction has expired or is no longer valid.",)"
     R"("status":"INVALID_ARGUMENT"}})",
     "INVALID_ARGUMENT: The referenced transaction", true},
    {"TimeOut", 0, {}, "timed out", true},
    {"MalformedJson", 200, R"({"name":"n","fields":{)", "Malformed answer", true},
};

enum class Operation { TransactionGet, MergeWrite, Commit, Poll };

struct Case {
    Failure failure;
    Operation operation;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.failure.name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& row)
{
    static const char* const operations[] = {"TransactionGet", "MergeWrite", "Commit", "Poll"};
    return std::string(operations[int(row.param.operation)]) + "_" + row.param.failure.name;
}

class DocumentClientPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        DocumentClient& client = DocumentClient::instance();
        client.setBaseUrlForTest(server.origin() + kRoot);
        client.setTokenProvider([](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("tok");
        });
        // A time-out is under test only where the server holds its answer (breakDatabase): elsewhere
        // the client waits long enough for a busy machine's server to answer.
        client.setRequestTimeoutForTest(60s);
    }
    void TearDown() override { DocumentClient::instance().resetForTest(); }

    int commits() const
    {
        int count = 0;
        for (const LocalHttpRequest& request : server.requests())
            count += request.path.endsWith(":commit") ? 1 : 0;
        return count;
    }

    // Follows a subscription's signals for the life of the fixture.
    void follow(DocumentSubscription* subscription, QObject* context)
    {
        QObject::connect(subscription, &DocumentSubscription::snapshot, context,
                         [this](const DocumentSnapshot& snapshot) { snapshots.append(snapshot); });
        QObject::connect(subscription, &DocumentSubscription::error, context,
                         [this](const QString& message) { errors.append(message); });
    }

    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    test::ScriptedHttpServer server;
    QList<DocumentSnapshot> snapshots;
    QStringList errors;
};

class DocumentClientFailures : public DocumentClientPeer, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DocumentClientPeer::SetUp();
        // Held answers are given when the server goes, after this fixture's own members.
        server.setReply([failing = failing, failure = GetParam().failure](const LocalHttpRequest& request) {
            return *failing ? LocalHttpResponse::text(failure.status, failure.body) : healthy(request);
        });
    }

    // From here on the database fails as the case says. A held answer never comes, so the short
    // time-out runs out whatever the machine's load.
    void breakDatabase()
    {
        if (GetParam().failure.status == 0) {
            server.hold();
            DocumentClient::instance().setRequestTimeoutForTest(200ms);
        } else
            *failing = true;
    }

    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
};

TEST_P(DocumentClientFailures, GiveTheFailureValueAndNothingElse)
{
    const Failure& failure = GetParam().failure;
    DocumentClient& client = DocumentClient::instance();
    switch (GetParam().operation) {
    case Operation::TransactionGet: {
        bool readSucceeded = false;
        const DocumentResult result =
            runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                breakDatabase();
                co_await transaction.get("users/u1");
                readSucceeded = true;
                transaction.set("users/u1", {{"credits", 60}}, true);
            }));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(failure.reported)) << result.error.toStdString();
        EXPECT_FALSE(readSucceeded);
        EXPECT_FALSE(result.answerLost) << "nothing was committed";
        EXPECT_EQ(commits(), 0);
        break;
    }
    case Operation::MergeWrite: {
        breakDatabase();
        const DocumentResult result = runTask(client.setDocument("users/u1", {{"credits", 60}}, true));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(failure.reported)) << result.error.toStdString();
        break;
    }
    case Operation::Commit: {
        int runs = 0;
        const DocumentResult result =
            runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                ++runs;
                co_await transaction.get("users/u1");
                transaction.set("users/u1", {{"credits", 60}}, true);
                breakDatabase();
            }));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(failure.reported)) << result.error.toStdString();
        EXPECT_EQ(result.answerLost, failure.answerLost);
        // Where a refused commit is tried again, the next begin fails before the body runs; one
        // whose answer is lost is never sent again, as it may have been applied.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(commits(), 1);
        break;
    }
    case Operation::Poll: {
        breakDatabase(); // before the first read goes out, which may be at once
        QObject context;
        QPointer<DocumentSubscription> subscription = client.watchDocument("users/u1", &context);
        follow(subscription, &context);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !errors.isEmpty() && !subscription->isReading(); }, test::kWaitMs));
        clock.advance(client.pollInterval());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !subscription->isReading(); }, test::kWaitMs));
        EXPECT_EQ(errors.size(), 1) << "reported once, not at every poll";
        EXPECT_TRUE(errors[0].contains(failure.reported)) << errors[0].toStdString();
        EXPECT_TRUE(snapshots.isEmpty());
        EXPECT_FALSE(subscription->hasEnded());
        EXPECT_EQ(clock.activeTimerCount(), 1) << "a failure that may pass keeps the stream polling";
        break;
    }
    }
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Failure& failure : kFailures) {
        for (Operation operation :
             {Operation::TransactionGet, Operation::MergeWrite, Operation::Commit, Operation::Poll})
            cases.push_back({failure, operation});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentClientFailures, ::testing::ValuesIn(allCases()), caseName);

// One commit answered with a failure, then a healthy database: a conflict or a busy database runs the
// body again; a server error ends a plain transaction with its fate unknown, and a settled one runs
// the body again after the first settling wait; a refusal ends both, nothing written.
TEST_F(DocumentClientPeer, ACommitAnsweredOnceIsRunAgainSettledOrEndedAsItsAnswerSays)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        bool settled; // runSettledTransaction, else runTransaction
        int runs;
        bool ok;
        bool answerLost;
        std::vector<long long> waitSeconds;
    };
    const QByteArray internal = R"({"error":{"code":500,"message":"boom","status":"INTERNAL"}})";
    const QByteArray refused = R"({"error":{"code":403,"message":"no","status":"PERMISSION_DENIED"}})";
    const Row rows[] = {
        {"busy",
         503,
         R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})",
         false,
         2,
         true,
         false,
         {}},
        {"busy gateway page", 503, "<html>Service Unavailable</html>", false, 2, true, false, {}},
        {"aborted without a status", 409, "<html>Conflict</html>", false, 2, true, false, {}},
        {"server error", 500, internal, false, 1, false, true, {}},
        {"server error, settled", 500, internal, true, 2, true, false, {1}},
        {"unknown, settled", 500, R"({"error":{"code":500,"status":"UNKNOWN"}})", true, 2, true, false, {1}},
        // The statuses the hosted database documents as "may have completed" leave the fate open
        // whatever code comes with them (a proxy on the way may give its own).
        {"deadline exceeded below 500",
         408,
         R"({"error":{"code":408,"status":"DEADLINE_EXCEEDED"}})",
         false,
         1,
         false,
         true,
         {}},
        {"internal below 500",
         400,
         R"({"error":{"code":400,"status":"INTERNAL"}})",
         false,
         1,
         false,
         true,
         {}},
        {"unknown below 500", 499, R"({"error":{"code":499,"status":"UNKNOWN"}})", false, 1, false, true, {}},
        {"refused", 403, refused, false, 1, false, false, {}},
        {"refused, settled", 403, refused, true, 1, false, false, {}},
        {"quota", 429, R"({"error":{"code":429,"status":"RESOURCE_EXHAUSTED"}})", true, 1, false, false, {}},
    };
    DocumentClient& client = DocumentClient::instance();
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        int commitsSeen = 0;
        server.setReply([&](const LocalHttpRequest& request) {
            if (request.path.endsWith(":commit") && ++commitsSeen == 1)
                return LocalHttpResponse::text(c.status, c.body);
            return healthy(request);
        });
        clock.clearWaits();
        int runs = 0;
        DocumentClient::TransactionBody body = [&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            ++runs;
            co_await transaction.get("users/u1");
            transaction.set("users/u1", {{"credits", 60}}, true);
        };
        const DocumentResult result =
            runTask(c.settled ? client.runSettledTransaction(body) : client.runTransaction(body));
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        EXPECT_EQ(result.answerLost, c.answerLost);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(commitsSeen, c.runs);
        // A conflict's own back-off (0.2 s) is no settling wait.
        std::vector<long long> settling;
        for (const std::chrono::milliseconds wait : clock.waits()) {
            if (wait >= 1s)
                settling.push_back(wait.count() / 1000);
        }
        EXPECT_EQ(settling, c.waitSeconds);
    }
}

// After a commit whose fate is open (answered 500, or 503 and run again), a run whose body writes
// nothing ends without a commit only when its first read found the entry that commit creates.
// Otherwise its reads may straddle that commit landing late, so it sends an empty commit and the
// database's answer decides: OK, the run's conclusion stands; ABORTED runs the body again; a server
// error leaves the change unsettled, never refused. First attempts, and plain transactions, that
// write nothing send no commit.
TEST_F(DocumentClientPeer, ARunAfterAnOpenCommitThatWritesNothingHasItsReadsChecked)
{
    // A commit's answer, and whether the entry exists once it was given.
    struct Answer {
        int status; // 200: OK
        QByteArray body;
        bool lands;
    };
    const Answer accepted{200, {}, false};
    const Answer internal{500, R"({"error":{"code":500,"message":"boom","status":"INTERNAL"}})", false};
    const Answer internalLanded{internal.status, internal.body, true};
    const Answer busy{503, R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})", false};
    const Answer abortedLanded{409, R"({"error":{"code":409,"message":"contention","status":"ABORTED"}})",
                               true};
    struct Row {
        const char* name;
        bool settled;     // runSettledTransaction, else runTransaction
        bool firstWrites; // the first run writes; later runs never do
        Answer first;     // to the commit with writes
        Answer empty;     // to every empty commit
        bool ok;
        bool answerLost;
        int runs;
        int emptyCommits;
    };
    const Row rows[] = {
        {"entry missing, empty commit accepted", true, true, internal, accepted, true, false, 2, 1},
        {"entry missing, empty commit aborted, then found", true, true, internal, abortedLanded, true, false,
         3, 1},
        {"entry missing, every empty commit a server error", true, true, internal, internal, false, true, 5,
         4},
        {"entry found", true, true, internalLanded, accepted, true, false, 2, 0},
        {"after a busy commit, empty commit accepted", true, true, busy, accepted, true, false, 2, 1},
        {"after a busy commit, plain transaction", false, true, busy, accepted, true, false, 2, 0},
        {"first attempt writes nothing", true, false, accepted, accepted, true, false, 1, 0},
    };
    DocumentClient& client = DocumentClient::instance();
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        bool landed = false;
        int emptyCommits = 0;
        server.setReply([&](const LocalHttpRequest& request) {
            if (request.method == "GET" && request.path.endsWith("/transactions/e1")) {
                return landed ? json(200, R"({"name":"e","fields":{},"updateTime":"2026-01-01T00:00:02Z"})")
                              : json(404, R"({"error":{"code":404,"status":"NOT_FOUND"}})");
            }
            if (!request.path.endsWith(":commit"))
                return healthy(request);
            const bool empty = request.json().object().value("writes").toArray().isEmpty();
            emptyCommits += empty ? 1 : 0;
            const Answer& answer = empty ? c.empty : c.first;
            landed = landed || answer.lands;
            return answer.status == 200 ? healthy(request) : json(answer.status, answer.body);
        });
        clock.clearWaits();
        int runs = 0;
        DocumentClient::TransactionBody body = [&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            ++runs;
            co_await transaction.get("users/u1/transactions/e1");
            co_await transaction.get("users/u1");
            if (runs == 1 && c.firstWrites)
                transaction.set("users/u1", {{"credits", 60}}, true);
        };
        const DocumentResult result =
            runTask(c.settled ? client.runSettledTransaction(body) : client.runTransaction(body));
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        EXPECT_EQ(result.answerLost, c.answerLost);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(emptyCommits, c.emptyCommits);
    }
}

// Late in a settle, less is left than a request's own time-out: the request gets what is left, so
// the settle keeps its deadline. Two re-runs meet a busy database (their back-offs count against the
// deadline), the third is refused, and the fourth's begin is swallowed with 4 s left.
TEST_F(DocumentClientPeer, ARequestWhileSettlingGetsNoMoreThanTheTimeLeft)
{
    constexpr auto kTimeout = 8s;
    DocumentClient& client = DocumentClient::instance();
    client.setRequestTimeoutForTest(kTimeout);
    // Answered when the server goes, after this test's locals.
    server.setReply([this, begins = std::make_shared<int>(0)](const LocalHttpRequest& request) {
        if (request.path.endsWith(":commit"))
            return json(500, R"({"error":{"code":500,"status":"INTERNAL"}})");
        if (!request.path.endsWith(":beginTransaction"))
            return healthy(request);
        ++*begins;
        if (*begins >= 2 && *begins <= 11)
            return json(503, R"({"error":{"code":503,"status":"UNAVAILABLE"}})");
        if (*begins == 12) {
            server.hold(); // from here on
            return json(403, R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})");
        }
        return healthy(request);
    });
    DocumentClient::TransactionBody body = [](DocumentTransaction& transaction) -> QCoro::Task<void> {
        co_await transaction.get("users/u1");
        transaction.set("users/u1", {{"credits", 60}}, true);
    };
    const DocumentResult result = runTask(client.runSettledTransaction(body));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.answerLost);
    EXPECT_EQ(server.receivedAt(kRoot + ":beginTransaction").size(), 13u);
    // 1 + 3 + 6 + 10 s of settling waits and 2 × 3 s of back-offs leave 4 s of the 30.
    const std::chrono::milliseconds waited = std::accumulate(clock.waits().begin(), clock.waits().end(), 0ms);
    EXPECT_EQ(waited, 26s);
    const QRegularExpressionMatch timedOut =
        QRegularExpression(QStringLiteral("timed out after (\\d+) ms")).match(result.error);
    ASSERT_TRUE(timedOut.hasMatch()) << result.error.toStdString();
    const std::chrono::milliseconds given{timedOut.captured(1).toLongLong()};
    EXPECT_LE(given, DocumentClient::kSettleDeadline - waited)
        << "the time left, not the request's own time-out";
    EXPECT_GT(given, 0ms);
}

// A read answered with JSON that is no document is a failed read, not a missing document: inside
// a transaction a missing account would be created afresh.
TEST_F(DocumentClientPeer, AReadThatIsNoDocumentIsAFailureNotAMissingDocument)
{
    DocumentClient& client = DocumentClient::instance();
    for (const QByteArray& body : {QByteArray("[]"), QByteArray(R"([{"name":"n"}])")}) {
        SCOPED_TRACE(body.toStdString());
        server.setReply([&](const LocalHttpRequest& request) {
            return request.method == "GET" ? json(200, body) : healthy(request);
        });
        server.clearRequests();
        errors.clear();

        bool readSucceeded = false;
        const DocumentResult result =
            runTask(client.runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
                co_await transaction.get("users/u1");
                readSucceeded = true;
                transaction.set("users/u1", {{"initialized", true}}, true);
            }));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(readSucceeded);
        EXPECT_EQ(result.error, "Malformed answer: not a document");
        EXPECT_EQ(commits(), 0);

        QObject context;
        DocumentSubscription* subscription = client.watchDocument("users/u1", &context);
        follow(subscription, &context);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !errors.isEmpty() && !subscription->isReading(); }, test::kWaitMs));
        EXPECT_EQ(errors, QStringList{"Malformed answer: not a document"});
        EXPECT_TRUE(snapshots.isEmpty()) << "no snapshot of a missing document";
    }
}

} // namespace
} // namespace velantis

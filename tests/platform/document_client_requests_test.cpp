// DocumentClient against a scripted peer: the exact writes, and how a transaction retries, rolls
// back and gives up.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "platform/app_exception.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

using test::runTask;

// Base path of the document tree. SetUp appends it to the scripted server's origin, and the tests
// pick requests out by the path suffixes beneath it.
const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
// The same tree without the leading "/v1/". Commit bodies use this form in each write's document
// name, as the auto-ID check near the end of the conflict test shows.
const QString kRootName = QStringLiteral("projects/demo-velantis/databases/(default)/documents");

// Every scripted reply goes through this helper, so each one carries a JSON content type with the
// body text unchanged.
LocalHttpResponse json(int status, const QByteArray& text)
{
    return LocalHttpResponse::text(status, text, "application/json; charset=UTF-8");
}

// Body of a 409 ABORTED reply. The conflict test returns it for the first commit only, and the
// client answers it by running the whole transaction body again.
const QByteArray kAborted =
    R"({"error":{"code":409,"message":"Too much contention on these datastore entities.",)"
    R"("status":"ABORTED"}})";

class DocumentClientRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted server is reached at a loopback origin. The HTTP client is told to allow
        // loopback HTTP before any request is made.
        HttpClient::instance().setAllowLoopbackHttp(true);
        DocumentClient::instance().setBaseUrlForTest(server.origin() + kRoot);
        // Default token for each test. Tests that check headers expect "Bearer tok-1" unless a
        // test swaps the provider.
        setToken(QStringLiteral("tok-1"));
    }
    // DocumentClient is a single shared instance. The test base URL and any provider a test
    // installed would otherwise leak into the next test.
    void TearDown() override { DocumentClient::instance().resetForTest(); }

    // The provider is a coroutine that ignores its argument and yields the captured token. Passing
    // nullopt simulates nobody signed in.
    static void setToken(std::optional<QString> token)
    {
        DocumentClient::instance().setTokenProvider(
            [token](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return token; });
    }

    // Keeps arrival order. For example, "/users/u1" matches the document reads, while ":commit" or
    // ":rollback" match the transaction calls.
    QList<LocalHttpRequest> requestsTo(const QString& suffix) const
    {
        QList<LocalHttpRequest> found;
        for (const LocalHttpRequest& request : server.requests()) {
            if (request.path.endsWith(suffix))
                found.append(request);
        }
        return found;
    }

    test::ScriptedHttpServer server;
};

TEST_F(DocumentClientRequests, SetDocumentMergesOrReplaces)
{
    // Every request succeeds here. The test checks only how each write is shaped.
    server.setReply([](const LocalHttpRequest&) { return json(200, "{}"); });
    DocumentClient& client = DocumentClient::instance();
    const QVariantMap fields{{"initialized", true}, {"credits", 50}};
    // Merge write: the first request should carry an update mask.
    EXPECT_TRUE(runTask(client.setDocument("users/u1", fields, true)).ok);
    // Replace write with the same fields: no mask is expected.
    EXPECT_TRUE(runTask(client.setDocument("users/u1", fields, false)).ok);
    setToken(std::nullopt);
    EXPECT_TRUE(runTask(client.setDocument("config/plans", {{"plans", QVariantList{}}}, false)).ok);

    const QList<LocalHttpRequest>& requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const LocalHttpRequest& request : requests)
        EXPECT_EQ(request.method, "PATCH");
    // One updateMask.fieldPaths entry per field, with credits before initialized. QVariantMap
    // keeps its keys sorted, and the mask follows that order.
    EXPECT_EQ(requests[0].url.query(QUrl::FullyDecoded),
              "updateMask.fieldPaths=credits&updateMask.fieldPaths=initialized");
    // Integers are sent as strings under integerValue; booleans go as booleanValue.
    EXPECT_EQ(requests[0].json().object(),
              QJsonDocument::fromJson(
                  R"({"fields":{"credits":{"integerValue":"50"},"initialized":{"booleanValue":true}}})")
                  .object());
    // Without a mask the stored document is replaced as a whole.
    EXPECT_FALSE(requests[1].url.hasQuery());
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-1");
    // Nobody signed in: the request goes without a token and the access rules decide.
    EXPECT_TRUE(requests[2].header("Authorization").isEmpty());
}

TEST_F(DocumentClientRequests, SetDocumentReportsTheDatabaseStatus)
{
    server.setReply([](const LocalHttpRequest&) {
        return json(403, R"({"error":{"code":403,"message":"Missing or insufficient permissions.",
                             "status":"PERMISSION_DENIED"}})");
    });
    const DocumentResult result =
        runTask(DocumentClient::instance().setDocument("users/u2", {{"a", 1}}, true));
    EXPECT_FALSE(result.ok);
    // The error text is the reply's status, a colon, then its message.
    EXPECT_EQ(result.error, "PERMISSION_DENIED: Missing or insufficient permissions.");

    // A provider that throws instead of yielding a token.
    DocumentClient::instance().setTokenProvider(
        [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            throw AppException(QStringLiteral("user-token-expired"));
            co_return std::nullopt;
        });
    server.clearRequests();
    // The exception escapes setDocument itself rather than becoming a failed DocumentResult.
    EXPECT_THROW(runTask(DocumentClient::instance().setDocument("users/u2", {{"a", 1}}, true)), AppException);
    // The token is fetched before anything is sent, so a failing provider leaves the server
    // untouched.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The sign-up shape: read the account, merge new values, add a history entry. The first commit
// loses to a concurrent change; the second run reads again and commits with the new version.
TEST_F(DocumentClientRequests, TransactionRunsAgainWithFreshReadsAfterAConflict)
{
    // Counters shared by the reply lambda. begins also tells the GET branch which run is reading.
    int begins = 0;
    int commits = 0;
    // Two transaction ids: the first beginTransaction gets the first id, the rerun gets the
    // second.
    const QStringList ids{"dHgx+/==", "dHgy"};
    server.setReply([&](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":")" + ids[begins++].toUtf8() + R"("})");
        if (request.path.endsWith(":commit"))
            return ++commits == 1 ? json(409, kAborted)
                                  : json(200, R"({"writeResults":[{},{}],"commitTime":"c"})");
        if (request.method == "GET") {
            // While begins is 1 the first run reads 10. After the second begin, the rerun reads
            // 15.
            const QByteArray credits = begins == 1 ? "10" : "15";
            // The two runs see different updateTime values, so the second commit's precondition
            // shows which read it used.
            const QByteArray version = begins == 1 ? "2026-01-01T00:00:01.000001Z" : "2026-01-01T00:00:02Z";
            return json(200, R"({"name":"n","fields":{"credits":{"integerValue":")" + credits +
                                 R"("}},"updateTime":")" + version + R"("})");
        }
        return json(200, "{}");
    });

    int runs = 0;
    qlonglong seen = -1;
    const DocumentResult result = runTask(
        DocumentClient::instance().runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            ++runs;
            const DocumentSnapshot account = co_await transaction.get("users/u1");
            seen = account.fields.value("credits").toLongLong();
            transaction.set("users/u1", {{"credits", seen + 1}}, true);
            transaction.create("users/u1/transactions", {{"type", QStringLiteral("signup_bonus")}});
        }));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(runs, 2);
    // 15 shows the rerun used a fresh read, not a stale 10.
    EXPECT_EQ(seen, 15);

    const QList<LocalHttpRequest> reads = requestsTo("/users/u1");
    ASSERT_EQ(reads.size(), 2);
    // The read is tied to the transaction by a query item. It is compared fully decoded because
    // the id holds characters that get percent-encoded in a URL.
    EXPECT_EQ(QUrlQuery(reads[0].url).queryItemValue("transaction", QUrl::FullyDecoded), "dHgx+/==");
    EXPECT_EQ(reads[1].header("Authorization"), "Bearer tok-1");

    const QList<LocalHttpRequest> commitRequests = requestsTo(":commit");
    ASSERT_EQ(commitRequests.size(), 2);
    const QJsonObject commit = commitRequests[1].json().object();
    // The winning commit must use the transaction begun for the rerun.
    EXPECT_EQ(commit.value("transaction").toString(), "dHgy");
    const QJsonArray writes = commit.value("writes").toArray();
    ASSERT_EQ(writes.size(), 2);
    // Merge set inside a transaction: 15 + 1 gives 16, the mask lists only credits, and the
    // precondition is the updateTime from the rerun's read.
    EXPECT_EQ(writes[0].toObject(), QJsonDocument::fromJson(R"({
        "update":{"name":"projects/demo-velantis/databases/(default)/documents/users/u1",
                  "fields":{"credits":{"integerValue":"16"}}},
        "updateMask":{"fieldPaths":["credits"]},
        "currentDocument":{"updateTime":"2026-01-01T00:00:02Z"}})")
                                        .object());
    const QJsonObject created = writes[1].toObject();
    const QString name = created.value("update").toObject().value("name").toString();
    // create on a collection path adds a child document under it with a client-made id.
    EXPECT_TRUE(name.startsWith(kRootName + "/users/u1/transactions/")) << name.toStdString();
    // The generated id is 20 characters long.
    EXPECT_EQ(name.section('/', -1).size(), 20);
    // create insists the new document does not exist yet.
    EXPECT_EQ(created.value("currentDocument").toObject(), (QJsonObject{{"exists", false}}));
    // An aborted commit is not followed by a rollback call.
    EXPECT_TRUE(requestsTo(":rollback").isEmpty());
}

TEST_F(DocumentClientRequests, TransactionOnAMissingDocumentRequiresItToStayMissing)
{
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":"t1"})");
        // Every read answers 404, so the transaction sees the document as missing.
        if (request.method == "GET")
            return json(404, R"({"error":{"code":404,"message":"no","status":"NOT_FOUND"}})");
        return json(200, "{}");
    });
    bool existed = true;
    const DocumentResult result = runTask(
        DocumentClient::instance().runTransaction([&](DocumentTransaction& transaction) -> QCoro::Task<void> {
            // A 404 read gives a snapshot with exists false rather than an error.
            existed = (co_await transaction.get("users/u9")).exists;
            transaction.set("users/u9", {{"initialized", true}}, true);
        }));
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(existed);
    const QList<LocalHttpRequest> commits = requestsTo(":commit");
    ASSERT_EQ(commits.size(), 1);
    // With no updateTime to pin, the write is guarded by exists:false. A document created
    // meanwhile makes the commit fail.
    EXPECT_EQ(commits[0]
                  .json()
                  .object()
                  .value("writes")
                  .toArray()[0]
                  .toObject()
                  .value("currentDocument")
                  .toObject(),
              (QJsonObject{{"exists", false}}));
}

TEST_F(DocumentClientRequests, TransactionBodyFailureRollsBackAndReachesTheCaller)
{
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":"t-1"})");
        if (request.method == "GET")
            return json(200, R"({"name":"n","fields":{"credits":{"stringValue":"lots"}},"updateTime":"v"})");
        return json(200, "{}");
    });
    EXPECT_THROW(runTask(DocumentClient::instance().runTransaction(
                     [](DocumentTransaction& transaction) -> QCoro::Task<void> {
                         const DocumentSnapshot account = co_await transaction.get("users/u1");
                         // stringValue decodes to a QString, not a LongLong.
                         if (account.fields.value("credits").metaType().id() != QMetaType::LongLong)
                             throw AppException(QStringLiteral("credits is not an integer"));
                     })),
                 AppException);
    // A body that throws sends no commit.
    EXPECT_TRUE(requestsTo(":commit").isEmpty());
    const QList<LocalHttpRequest> rollbacks = requestsTo(":rollback");
    ASSERT_EQ(rollbacks.size(), 1);
    // The rollback names the transaction it ends.
    EXPECT_EQ(rollbacks[0].json().object(), (QJsonObject{{"transaction", "t-1"}}));
}

// A body that only reads has nothing to commit: its transaction is rolled back and counts as
// committed, so no commit is sent to fail.
TEST_F(DocumentClientRequests, ATransactionThatWritesNothingIsRolledBackNotCommitted)
{
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":"t-1"})");
        if (request.path.endsWith(":commit"))
            return json(500, R"({"error":{"code":500,"message":"boom","status":"INTERNAL"}})");
        if (request.method == "GET")
            return json(200, R"({"name":"n","fields":{},"updateTime":"v"})");
        return json(200, "{}");
    });
    const DocumentResult result = runTask(DocumentClient::instance().runTransaction(
        [](DocumentTransaction& transaction) -> QCoro::Task<void> { co_await transaction.get("users/u1"); }));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    // commitSent reports whether a commit request went out at all.
    EXPECT_FALSE(result.commitSent);
    EXPECT_TRUE(requestsTo(":commit").isEmpty());
    const QList<LocalHttpRequest> rollbacks = requestsTo(":rollback");
    ASSERT_EQ(rollbacks.size(), 1);
    EXPECT_EQ(rollbacks[0].json().object(), (QJsonObject{{"transaction", "t-1"}}));
}

TEST_F(DocumentClientRequests, TransactionDoesNotRetryAPermanentFailure)
{
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":"t-1"})");
        if (request.path.endsWith(":commit"))
            return json(403, R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})");
        // Reads get 404 here, so the body proceeds to its write with the document seen as missing.
        return json(404, R"({"error":{"code":404,"message":"no","status":"NOT_FOUND"}})");
    });
    const DocumentResult result = runTask(
        DocumentClient::instance().runTransaction([](DocumentTransaction& transaction) -> QCoro::Task<void> {
            co_await transaction.get("users/u1");
            transaction.set("users/u1", {{"credits", 1}}, true);
        }));
    // PERMISSION_DENIED ends the transaction at once.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "PERMISSION_DENIED: denied");
    EXPECT_EQ(requestsTo(":commit").size(), 1);
    // One begin and one commit: the permanent failure was not retried.
    EXPECT_EQ(requestsTo(":beginTransaction").size(), 1);
}

TEST_F(DocumentClientRequests, TransactionReadsComeBeforeWrites)
{
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path.endsWith(":beginTransaction"))
            return json(200, R"({"transaction":"t-1"})");
        return json(404, R"({"error":{"code":404,"message":"no","status":"NOT_FOUND"}})");
    });
    // A write followed by a read in the same body is refused with AppException.
    EXPECT_THROW(runTask(DocumentClient::instance().runTransaction(
                     [](DocumentTransaction& transaction) -> QCoro::Task<void> {
                         transaction.set("users/u1", {{"credits", 1}}, true);
                         co_await transaction.get("users/u1");
                     })),
                 AppException);
    // The misordered body never reaches a commit.
    EXPECT_TRUE(requestsTo(":commit").isEmpty());
}

} // namespace
} // namespace velantis

// FirestoreService against a scripted peer: the exact requests it sends and how it treats every
// kind of failed answer.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/account/firestore_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/typed_value_codec.h"
#include "support/debug_console.h"
#include "support/json_values.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

using test::jsonObject;
using test::runTask;

// Root of every expected request path; SetUp joins it to the scripted server's origin, so the
// tests compare each recorded path against kRoot plus the document path.
const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

// The five operations that the table-driven tests loop over; name() gives the word each one is
// expected to print after "Firestore " in its error line.
enum class Op { Get, Set, Add, List, Query };

// Used both as the SCOPED_TRACE label and to build the expected console prefix, so these strings
// must match what the service prints.
const char* name(Op op)
{
    switch (op) {
    case Op::Get:
        return "GET";
    case Op::Set:
        return "SET";
    case Op::Add:
        return "ADD";
    case Op::List:
        return "LIST";
    case Op::Query:
        return "QUERY";
    }
    // Reached only for a value outside the enum.
    return "";
}

// Every loop runs the operations in this order, so with one request per operation the recorded
// requests follow it too.
const Op kAllOps[] = {Op::Get, Op::Set, Op::Add, Op::List, Op::Query};

// Runs one operation with typical arguments; true when it returned its failure value.
bool failed(Op op)
{
    // The service is a process-wide singleton, which is why the fixture reconfigures it in SetUp
    // and resets it in TearDown.
    FirestoreService& service = FirestoreService::instance();
    // One integer field, which the writes send as an integerValue.
    const QVariantMap fields{{"credits", 5}};
    // Each operation has its own failure value: Get gives an empty optional, Set and Add give
    // false, and List and Query give an empty list.
    switch (op) {
    case Op::Get:
        return !runTask(service.getDocument("users/u1")).has_value();
    case Op::Set:
        return !runTask(service.setDocument("users/u1", fields));
    case Op::Add:
        return !runTask(service.addDocument("users/u1/transactions", fields));
    case Op::List:
        // A list that succeeds but finds nothing also counts as failed here, so callers use
        // replies that make the two cases differ.
        return runTask(service.listDocuments("users/u1/transactions", 20)).isEmpty();
    case Op::Query:
        return runTask(service.queryByField("SALE10")).isEmpty();
    }
    // Reached only for a value outside the enum.
    return false;
}

// Points the singleton service at a local scripted server, with a fixed token and a captured
// console, so each test sees only the requests it caused and the lines it printed.
class FirestoreServiceRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted server listens on a loopback origin, and this lets HttpClient send requests
        // to it.
        HttpClient::instance().setAllowLoopbackHttp(true);
        FirestoreService::instance().setBaseUrlForTest(server.origin() + kRoot);
        setToken(QStringLiteral("tok-1"));
    }
    // Clears the base URL, the token provider and any time-outs a test set, so the next test
    // starts from a fresh singleton.
    void TearDown() override { FirestoreService::instance().resetForTest(); }

    // Installs a provider coroutine that ignores its argument and yields the captured token;
    // std::nullopt stands for a signed-out user.
    static void setToken(std::optional<QString> token)
    {
        FirestoreService::instance().setTokenProvider(
            [token](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return token; });
    }

    // Records every request in arrival order and answers with whatever reply the test set.
    test::ScriptedHttpServer server;
    // Collects the lines the service prints, so a test can assert their count and text.
    test::DebugConsole console;
};

// A missing token must short-circuit every operation before any network traffic and without
// printing anything.
TEST_F(FirestoreServiceRequests, SignedOutSendsNothingAndPrintsNothing)
{
    setToken(std::nullopt);
    for (Op op : kAllOps)
        EXPECT_TRUE(failed(op)) << name(op);
    // An empty request list proves that the failure came from the missing token and not from a
    // server reply.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
}

// An exception from the token provider is not turned into a failure value: it propagates to the
// caller, and no request is sent.
TEST_F(FirestoreServiceRequests, TokenFailureReachesTheCallerWithoutARequest)
{
    FirestoreService::instance().setTokenProvider(
        [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            throw AppException(QStringLiteral("network-request-failed"));
            // The unreachable co_return makes the lambda a coroutine, so the exception is raised
            // inside the returned task.
            co_return std::nullopt;
        });
    for (Op op : kAllOps)
        EXPECT_THROW(failed(op), AppException) << name(op);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(console.lines().isEmpty());
}

// Pins the method, path, query, headers and JSON body of each kind of request, in the order the
// calls are made.
TEST_F(FirestoreServiceRequests, RequestsHaveTheDocumentedShape)
{
    // GET receives an empty object (a document with no fields), and every other method receives an
    // empty array, the shape of a runQuery answer; only the requests matter here.
    server.setReply([](const LocalHttpRequest& request) {
        return LocalHttpResponse::text(200, request.method == "GET" ? "{}" : "[]");
    });
    FirestoreService& service = FirestoreService::instance();
    runTask(service.getDocument("config/app_version"));
    // The ISO-looking text must still travel as a stringValue, not as a timestamp.
    const QVariantMap fields{{"notifLastRead", QStringLiteral("2026-03-04T17:02:11.006Z")}, {"credits", 5}};
    runTask(service.setDocument("users/u1", fields));
    runTask(service.addDocument("users/u1/transactions", QVariantMap{{"amount", -30}}));
    runTask(service.listDocuments("users/u1/transactions", 20));
    // The same list is sent twice, plain and then limited to timestamp values, so the only
    // difference between the two bodies is the added where clause.
    runTask(service.listDocuments("notifications", 30));
    runTask(service.tryListDocuments("notifications", 30, FirestoreService::CreatedAt::Timestamp));
    // The space checks that a voucher code travels as a JSON value in the body and never in the
    // URL.
    runTask(service.queryByField(QStringLiteral("SALE 10")));
    // TypedValueCodec::none() is expected to be sent as nullValue, and the version string is
    // expected in currentDocument.updateTime with all six fractional digits.
    runTask(service.setDocumentIfUnchanged("users/u1", {{"membershipPlan", TypedValueCodec::none()}},
                                           QStringLiteral("2026-03-04T17:02:11.006123Z")));

    // An empty body means the body is not checked, as for the GET.
    struct Expected {
        QByteArray method;
        QString path;
        QString query;
        QByteArray body;
    };
    // A subcollection list posts runQuery to its parent document ("users/u1:runQuery") and names
    // the last segment as collectionId, while a top-level collection posts to the root's
    // ":runQuery".
    const Expected expected[] = {
        {"GET", kRoot + "/config/app_version", "", ""},
        // The mask names exactly the written fields (QVariantMap's key order).
        {"PATCH", kRoot + "/users/u1", "updateMask.fieldPaths=credits&updateMask.fieldPaths=notifLastRead",
         R"({"fields":{"credits":{"integerValue":"5"},
             "notifLastRead":{"stringValue":"2026-03-04T17:02:11.006Z"}}})"},
        {"POST", kRoot + "/users/u1/transactions", "", R"({"fields":{"amount":{"integerValue":"-30"}}})"},
        {"POST", kRoot + "/users/u1:runQuery", "",
         R"({"structuredQuery":{"from":[{"collectionId":"transactions"}],
             "orderBy":[{"field":{"fieldPath":"createdAt"},"direction":"DESCENDING"}],"limit":20}})"},
        {"POST", kRoot + ":runQuery", "",
         R"({"structuredQuery":{"from":[{"collectionId":"notifications"}],
             "orderBy":[{"field":{"fieldPath":"createdAt"},"direction":"DESCENDING"}],"limit":30}})"},
        // Only timestamps: the range filter on the ordered field matches no text.
        {"POST", kRoot + ":runQuery", "",
         R"({"structuredQuery":{"from":[{"collectionId":"notifications"}],
             "where":{"fieldFilter":{"field":{"fieldPath":"createdAt"},"op":"GREATER_THAN_OR_EQUAL",
                                     "value":{"timestampValue":"0001-01-01T00:00:00Z"}}},
             "orderBy":[{"field":{"fieldPath":"createdAt"},"direction":"DESCENDING"}],"limit":30}})"},
        {"POST", kRoot + ":runQuery", "",
         R"({"structuredQuery":{"from":[{"collectionId":"vouchers"}],
             "where":{"fieldFilter":{"field":{"fieldPath":"code"},"op":"EQUAL",
                                     "value":{"stringValue":"SALE 10"}}},
             "limit":1}})"},
        // A merge write that the database refuses once the document has another version.
        {"PATCH", kRoot + "/users/u1",
         "updateMask.fieldPaths=membershipPlan&currentDocument.updateTime=2026-03-04T17:02:11.006123Z",
         R"({"fields":{"membershipPlan":{"nullValue":null}}})"},
    };
    const QList<LocalHttpRequest>& requests = server.requests();
    // An exact count also rules out extra requests, such as retries.
    ASSERT_EQ(requests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const LocalHttpRequest& request = requests[qsizetype(i)];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.path.toStdString());
        EXPECT_EQ(request.method, want.method);
        EXPECT_EQ(request.path, want.path);
        // Decoding the query lets the mask's repeated keys and the timestamp's colons be compared
        // in readable form.
        EXPECT_EQ(request.url.query(QUrl::FullyDecoded), want.query);
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        if (!want.body.isEmpty()) {
            // The bodies are compared as parsed objects, so the raw literals' whitespace and key
            // order do not matter.
            EXPECT_EQ(request.json().object(), jsonObject(want.body));
        }
    }
    // Successful calls print nothing.
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
}

// Ids taken from outside must stay inside one path segment; paths that would escape or split a
// segment, or that name the wrong kind of node, are refused locally.
TEST_F(FirestoreServiceRequests, OutsideIdsCannotChangeThePath)
{
    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "{}"); });
    FirestoreService& service = FirestoreService::instance();
    // "?" and "#" must not start a query or fragment; the one request keeps them inside the
    // document id.
    EXPECT_TRUE(runTask(service.getDocument(DocumentPath("users").child("a?b#c"))).has_value());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, kRoot + "/users/a?b#c");
    // No query string shows that "?" was not read as the start of one.
    EXPECT_FALSE(server.requests()[0].url.hasQuery());

    // Ids that would climb or split the path go nowhere; the refusal is printed like a failed call.
    const DocumentPath refused[] = {DocumentPath("users").child(".."),
                                    DocumentPath("users").child("u1/config"), "users/../config/app_version",
                                    "users/u1/transactions"};
    for (const DocumentPath& path : refused)
        EXPECT_FALSE(runTask(service.getDocument(path)).has_value()) << path.toString().toStdString();
    // "users" is a collection, so a document write on it is refused.
    EXPECT_FALSE(runTask(service.setDocument("users", {{"a", 1}})));
    // "users/u1" is a document, so a collection list on it is refused.
    EXPECT_TRUE(runTask(service.listDocuments("users/u1", 5)).isEmpty());
    // Still only the one request from the first call, so every refusal happened before anything
    // was sent.
    EXPECT_EQ(server.requests().size(), 1);
    // Six lines: four GET refusals, then one SET and one LIST, in the order the calls were made.
    ASSERT_EQ(console.lines().size(), 6);
    EXPECT_TRUE(console.lines()[0].startsWith("Firestore GET error: ")) << console.lines()[0].toStdString();
    EXPECT_TRUE(console.lines()[4].startsWith("Firestore SET error: "));
    EXPECT_TRUE(console.lines()[5].startsWith("Firestore LIST error: "));
}

// One failure scenario: the status, body and Content-Type the server answers with, or, when hang
// is set, an answer held past the time-out.
struct FailureCase {
    const char* name;
    int status;
    QByteArray body;
    QByteArray contentType;
    bool hang; // no answer within the time-out
};

// Reuses the base fixture's SetUp and TearDown, so each row starts from a freshly configured
// service.
class FirestoreServiceFailures : public FirestoreServiceRequests,
                                 public ::testing::WithParamInterface<FailureCase> {};

// Every failure gives the failure value and one line with the operation's prefix; a 404 on a read
// is the only silent one.
TEST_P(FirestoreServiceFailures, FailureValueAndOneLine)
{
    const FailureCase& c = GetParam();
    if (c.hang) {
        // The held answer plus 150 ms time-outs make each operation give up quickly; TearDown
        // clears the time-outs again.
        server.hold();
        FirestoreService::instance().setTimeoutsForTest(
            {std::chrono::milliseconds(150), std::chrono::milliseconds(150)});
    }
    server.setReply(
        [c](const LocalHttpRequest&) { return LocalHttpResponse::text(c.status, c.body, c.contentType); });
    // A 200 that is not held is the garbled-body case; the held row also has status 200 but is
    // never delivered in time.
    const bool malformed = c.status == 200 && !c.hang;
    for (Op op : kAllOps) {
        SCOPED_TRACE(name(op));
        // Cleared before each operation, so every line is checked on its own.
        console.clear();
        // A write's answer is not read, so a garbled 200 is still a success for it.
        const bool writes = op == Op::Set || op == Op::Add;
        // For example, malformed_ok with Set gives malformed and writes both true, so failed() is
        // expected to be false; every other pairing expects true.
        EXPECT_EQ(failed(op), !(malformed && writes));
        // Silent cases: a read that finds no document, and a write whose garbled 200 is still a
        // success.
        if ((c.status == 404 && op == Op::Get) || (malformed && writes)) {
            EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
        const QString prefix = QStringLiteral("Firestore ") + name(op) + " error: ";
        const QString line = console.lines()[0];
        // A time-out or a parse error has no fixed text, so only the prefix and some message after
        // it are checked.
        if (c.hang || malformed) {
            EXPECT_TRUE(line.startsWith(prefix)) << line.toStdString();
            EXPECT_GT(line.size(), prefix.size() + 3) << line.toStdString();
        } else {
            // The expected body is decoded with the charset named in Content-Type, so the Latin-1
            // row's final byte must come out as a single character.
            const QString body =
                c.contentType.contains("8859-1") ? QString::fromLatin1(c.body) : QString::fromUtf8(c.body);
            // A server error prints as "<status> <body>" after the prefix.
            EXPECT_EQ(line, prefix + QString::number(c.status) + ' ' + body);
        }
    }
}

// The row names become the test-name suffixes.
INSTANTIATE_TEST_SUITE_P(
    Table, FirestoreServiceFailures,
    ::testing::Values(FailureCase{"not_found", 404,
                                  R"({"error":{"code":404,"message":"No document","status":"NOT_FOUND"}})",
                                  "application/json; charset=UTF-8", false},
                      FailureCase{"denied", 403,
                                  R"({"error":{"code":403,"message":"Missing or insufficient permissions.",)"
                                  R"("status":"PERMISSION_DENIED"}})",
                                  "application/json", false},
                      FailureCase{"server_error", 500, "Lỗi máy chủ", "text/plain; charset=utf-8", false},
                      FailureCase{"latin1_body", 503, "caf\xe9", "text/plain; charset=ISO-8859-1", false},
                      FailureCase{"malformed_ok", 200, "{not json", "application/json", false},
                      FailureCase{"time_out", 200, "{}", "application/json", true}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

// A peer that echoes the request's token: the line quotes the body with the token masked.
TEST_F(FirestoreServiceRequests, AnAnswerThatEchoesTheTokenIsPrintedWithTheTokenMasked)
{
    const QString token = QStringLiteral("tok-echoed-9041");
    setToken(token);
    server.setReply([](const LocalHttpRequest& request) {
        // The reply quotes the whole Authorization value, "Bearer " plus the token.
        const QByteArray echo = R"({"error":{"message":"bad )" + request.header("Authorization") + R"("}})";
        return LocalHttpResponse::text(400, echo, "application/json");
    });
    for (Op op : kAllOps) {
        SCOPED_TRACE(name(op));
        console.clear();
        EXPECT_TRUE(failed(op));
        ASSERT_EQ(console.lines().size(), 1);
        // The expected line replaces the whole quoted header value, scheme word included, with
        // "***".
        EXPECT_EQ(console.lines()[0],
                  QStringLiteral("Firestore ") + name(op) + R"( error: 400 {"error":{"message":"bad ***"}})");
    }
}

// Checks how answers are turned into maps: field-less documents, rows without a document, and
// where each voucher's id comes from.
TEST_F(FirestoreServiceRequests, AnswersAreDecodedAsDocumented)
{
    server.setReply([](const LocalHttpRequest& request) {
        // A document with a name and createTime but no fields.
        if (request.method == "GET")
            return LocalHttpResponse::text(200,
                                           R"({"name":"x/users/u1","createTime":"2026-01-01T00:00:00Z"})");
        // Only the voucher query carries a where clause, so it gets the voucher rows; the lists
        // get the other array.
        if (request.json().object().value("structuredQuery").toObject().contains("where")) {
            // Rows with only readTime carry no document and must be skipped; v1 has no fields, and
            // v2 stores its own id field.
            return LocalHttpResponse::text(200, R"([
                {"document":{"name":"projects/p/databases/(default)/documents/vouchers/v1"},"readTime":"t"},
                {"document":{"name":"projects/p/databases/(default)/documents/vouchers/v2",
                             "fields":{"code":{"stringValue":"SALE10"},"id":{"stringValue":"own-id"}}}},
                {"readTime":"t"}])");
        }
        // From four rows, the list keeps n1 and n3; the readTime-only row and the field-less n2 do
        // not appear.
        return LocalHttpResponse::text(200, R"([
            {"readTime":"t"},
            {"document":{"name":"a/n1","fields":{"title":{"stringValue":"newest"}}}},
            {"document":{"name":"a/n2"}},
            {"document":{"name":"a/n3","fields":{"title":{"stringValue":"older"}}}}])");
    });
    FirestoreService& service = FirestoreService::instance();
    // A document without fields reads as an empty map, not as none.
    const std::optional<QVariantMap> document = runTask(service.getDocument("users/u1"));
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->isEmpty());

    const QList<QVariantMap> listed = runTask(service.listDocuments("notifications", 30));
    // Two of four rows remain, in the order the server sent them.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], (QVariantMap{{"title", QStringLiteral("newest")}}));
    EXPECT_EQ(listed[1], (QVariantMap{{"title", QStringLiteral("older")}}));

    const QList<QVariantMap> vouchers = runTask(service.queryByField(QStringLiteral("SALE10")));
    ASSERT_EQ(vouchers.size(), 2);
    // The field-less voucher still appears, with its id taken from the last segment of its name.
    EXPECT_EQ(vouchers[0], (QVariantMap{{"id", QStringLiteral("v1")}}));
    // A stored "id" field is used in place of the id from the name.
    EXPECT_EQ(vouchers[1],
              (QVariantMap{{"id", QStringLiteral("own-id")}, {"code", QStringLiteral("SALE10")}}));
    // Decoding these shapes is not an error, so nothing is printed.
    EXPECT_TRUE(console.lines().isEmpty());
}

// A write on the version read: the answer tells a document written since (silently) from a failure.
TEST_F(FirestoreServiceRequests, AWriteOnTheVersionReadTellsAChangedDocumentFromAFailure)
{
    using Write = FirestoreService::ConditionalWrite;
    // Each row: the answer to the conditional write, the result expected from it, and whether a
    // line is printed.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        Write result;
        bool printed;
    } cases[] = {
        {"written", 200, R"({"name":"x/users/u1"})", Write::Written, false},
        {"changed since", 400,
         R"({"error":{"code":400,"message":"the stored version differs","status":"FAILED_PRECONDITION"}})",
         Write::Changed, false},
        {"refused", 403, R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})",
         Write::Failed, true},
        {"another bad request", 400, R"({"error":{"code":400,"message":"bad","status":"INVALID_ARGUMENT"}})",
         Write::Failed, true},
        {"server error", 500, "oops", Write::Failed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        // Capturing by reference is fine: the reply is only used within this iteration.
        server.setReply([&c](const LocalHttpRequest& request) {
            // The read supplies the updateTime that the conditional write then presents as its
            // precondition.
            if (request.method == "GET")
                return LocalHttpResponse::text(
                    200, R"({"name":"x/users/u1","updateTime":"2026-03-04T17:02:11.006123Z",
                                                        "fields":{"credits":{"integerValue":"5"}}})");
            return LocalHttpResponse::text(c.status, c.body, "application/json");
        });
        const FirestoreService::DocumentRead read =
            runTask(FirestoreService::instance().readDocument("users/u1"));
        EXPECT_EQ(read.updateTime, QStringLiteral("2026-03-04T17:02:11.006123Z"));
        // FAILED_PRECONDITION maps to Changed and prints nothing; any other 400, 403 or 500 maps
        // to Failed and prints a SET line.
        EXPECT_EQ(runTask(FirestoreService::instance().setDocumentIfUnchanged("users/u1", {{"credits", 4}},
                                                                              read.updateTime)),
                  c.result);
        EXPECT_EQ(console.lines().size(), c.printed ? 1 : 0) << console.lines().join('\n').toStdString();
        if (c.printed) {
            EXPECT_TRUE(console.lines().value(0).startsWith("Firestore SET error: "));
        }
    }
}

} // namespace
} // namespace velantis

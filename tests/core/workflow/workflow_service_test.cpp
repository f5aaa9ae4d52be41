// WorkflowService against a scripted database: the requests it sends, and how every kind of failed
// answer ends (no id, no row, a diagnostic line, nothing sent where nothing may go, no token in a line).
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/workflow/workflow_service.h"
#include "platform/http_client.h"
#include "support/json_values.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::jsonObject;
using test::runTask;

// Document root of the project's default database as the service addresses it; the collection
// below it belongs to uid u1.
const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
const QString kCollection = kRoot + QStringLiteral("/users/u1/workflows");
// The bearer token the fake session hands out; log checks look for its first five characters.
const QString kToken = QStringLiteral("tok-secret-77");

// A listed document as the database returns it: a full resource name that ends with the id, and
// typed `name` and `updatedAt` fields.
QJsonObject listedDocument(const QString& id, const QString& name, const QString& updatedAt)
{
    return {{"name",
             QStringLiteral("projects/demo-velantis/databases/(default)/documents/users/u1/workflows/") + id},
            {"fields", QJsonObject{{"name", QJsonObject{{"stringValue", name}}},
                                   {"updatedAt", QJsonObject{{"timestampValue", updatedAt}}}}}};
}

// A 200 listing reply. `nextPageToken` is added only when `next` is non-empty, so the default
// marks the last page.
LocalHttpResponse page(const QJsonArray& documents, const QString& next = {})
{
    QJsonObject body{{"documents", documents}};
    if (!next.isEmpty())
        body.insert("nextPageToken", next);
    return LocalHttpResponse::json(200, QJsonDocument(body));
}

class WorkflowServiceRequests : public ::testing::Test {
protected:
    // The scripted server speaks plain HTTP on loopback, which the client must be told to allow
    // before the base URL can point at it.
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        WorkflowService::setBaseUrlForTest(server.origin() + kRoot);
        signIn(QStringLiteral("u1"));
    }

    // Replaces the session: `std::nullopt` for `uid` means signed out, and `std::nullopt` for
    // `token` means no session could be had. The token provider ignores its argument.
    static void signIn(std::optional<QString> uid, std::optional<QString> token = kToken)
    {
        WorkflowService::setAuthForTest(
            [uid] { return uid; },
            [token](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return token; });
    }

    // A fixed one-node, one-wire body; `runTask` drives the coroutine to completion. The wire
    // names n2, which is not a node, and the POST test below shows it is sent as given.
    static WorkflowService::SaveResult save(std::optional<QString> id)
    {
        const QList<QVariantMap> nodes{
            {{"uid", "n1"}, {"bpId", "note"}, {"x", 1.5}, {"y", 2.0}, {"config", QVariantMap{}}}};
        const QList<QVariantMap> connections{{{"from", "n1"}, {"to", "n2"}}};
        return runTask(WorkflowService::save(std::move(id), QStringLiteral("Mẫu"), nodes, connections));
    }

    // No line of our own code holds the token or a piece of it long enough to matter.
    void expectTokenNeverLogged() const
    {
        // Without this, a run that logged nothing would pass the token check vacuously.
        ASSERT_FALSE(log.ownLines().isEmpty()) << "nothing of ours was captured";
        for (const QString& line : log.ownLines()) {
            EXPECT_FALSE(line.contains(kToken.left(5))) << line.toStdString();
        }
    }

    test::ScriptedHttpServer server;
    // Receives requests only if the service follows a redirect; the failure test expects it to
    // stay empty.
    test::ScriptedHttpServer elsewhere;
    test::LogCapture log;
};

TEST_F(WorkflowServiceRequests, SignedOutSendsNothing)
{
    // Signed out, and signed in with no token. Each case must fail save, listing and deletion with
    // its own reason, before any request is sent.
    for (const auto& [uid, token, reason] :
         {std::tuple{std::optional<QString>(), std::optional<QString>(kToken), "chưa đăng nhập"},
          std::tuple{std::optional<QString>("u1"), std::optional<QString>(),
                     "không lấy được phiên đăng nhập"}}) {
        signIn(uid, token);
        const WorkflowService::SaveResult saved = save(std::nullopt);
        EXPECT_FALSE(saved.id);
        EXPECT_EQ(saved.reason, QString::fromUtf8(reason));
        const WorkflowService::ListResult listed = runTask(WorkflowService::list());
        EXPECT_FALSE(listed.ok);
        EXPECT_EQ(listed.reason, QString::fromUtf8(reason));
        EXPECT_FALSE(runTask(WorkflowService::deleteWorkflow(QStringLiteral("w1"))));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WorkflowServiceRequests, ATokenThatCannotBeHadCountsAsSignedOut)
{
    // A token provider that throws is handled like a missing session, and the exception text is
    // logged under the token step.
    WorkflowService::setAuthForTest([] { return std::optional<QString>("u1"); },
                                    [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
                                        throw AppException(QStringLiteral("network-request-failed"));
                                        co_return std::nullopt;
                                    });
    EXPECT_EQ(save(std::nullopt).reason, QStringLiteral("không lấy được phiên đăng nhập"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(log.lineContaining("WorkflowService.token: Exception: network-request-failed").isEmpty());
}

TEST_F(WorkflowServiceRequests, SaveCreatesThenReplacesWholeDocuments)
{
    server.route("POST", kCollection, [](const LocalHttpRequest&) {
        return test::jsonReply(
            200,
            R"({"name":"projects/demo-velantis/databases/(default)/documents/users/u1/workflows/Wnew1"})");
    });
    server.route("PATCH", kCollection, [](const LocalHttpRequest&) { return test::jsonReply(200, "{}"); });

    const WorkflowService::SaveResult created = save(std::nullopt);
    // The new id is the last segment of the document name in the POST answer.
    EXPECT_EQ(created.id, QStringLiteral("Wnew1"));
    EXPECT_TRUE(created.reason.isEmpty());
    // The id holds a space, `?` and `#`; it must be percent-encoded into one path segment, as the
    // PATCH path check shows, while the result hands back the id unencoded.
    const WorkflowService::SaveResult replaced = save(QStringLiteral("W 1?#"));
    EXPECT_EQ(replaced.id, QStringLiteral("W 1?#"));

    ASSERT_EQ(server.requests().size(), 2);
    const LocalHttpRequest& post = server.requests().at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, kCollection);
    EXPECT_TRUE(post.query.isEmpty());
    EXPECT_EQ(post.header("Authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    const QJsonObject fields = post.json().object().value("fields").toObject();
    EXPECT_EQ(fields.value("name").toObject(), (QJsonObject{{"stringValue", "Mẫu"}}));
    // The timestamp is written in UTC, hence the trailing `Z`.
    EXPECT_TRUE(fields.value("updatedAt").toObject().value("timestampValue").toString().endsWith('Z'));
    EXPECT_EQ(
        fields.value("nodes").toObject().value("arrayValue").toObject().value("values").toArray().size(), 1);
    EXPECT_EQ(fields.value("connections").toObject().value("arrayValue").toObject().value("values").toArray(),
              (QJsonArray{QJsonObject{
                  {"mapValue",
                   QJsonObject{{"fields", QJsonObject{{"from", QJsonObject{{"stringValue", "n1"}}},
                                                      {"to", QJsonObject{{"stringValue", "n2"}}}}}}}}}));

    const LocalHttpRequest& patch = server.requests().at(1);
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(patch.url.path(QUrl::FullyEncoded), kCollection + QStringLiteral("/W%201%3F%23"));
    EXPECT_TRUE(patch.query.isEmpty()) << "no update mask: the stored fields are replaced as a whole";
    // The PATCH sends the same field set as the create.
    EXPECT_EQ(patch.json().object().value("fields").toObject().keys(), fields.keys());
    expectTokenNeverLogged();
}

TEST_F(WorkflowServiceRequests, IdsThatCannotBeOneSegmentSendNothing)
{
    // The empty id, `.`, `..`, `/` and `a/b` cannot be a single path segment, so save and delete
    // refuse them before sending.
    for (const QString& id :
         {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("a/b")}) {
        const WorkflowService::SaveResult saved = save(id);
        EXPECT_FALSE(saved.id) << id.toStdString();
        EXPECT_EQ(saved.reason, QStringLiteral("mã workflow không hợp lệ"));
        EXPECT_FALSE(runTask(WorkflowService::deleteWorkflow(id))) << id.toStdString();
    }
    // A uid that is not one segment stops saving and listing in the same way.
    signIn(QStringLiteral("../u2"));
    EXPECT_FALSE(save(std::nullopt).id);
    EXPECT_FALSE(runTask(WorkflowService::list()).ok);
    EXPECT_TRUE(server.requests().isEmpty());
}

// One failed answer to a save, a listing or a deletion, and what the user is told of a save.
struct FailureCase {
    const char* label;
    // Arranges the database; `elsewhere` is where a redirect points.
    std::function<void(test::ScriptedHttpServer& server, const QString& elsewhere)> arrange;
    // What `save` must report for this answer.
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.label;
}

class WorkflowServiceFailures : public WorkflowServiceRequests,
                                public ::testing::WithParamInterface<FailureCase> {
protected:
    // The 300 ms timeouts let the "slow" case end quickly; the case's arrangement is applied only
    // after the base fixture has pointed the service at `server`.
    void SetUp() override
    {
        WorkflowServiceRequests::SetUp();
        WorkflowService::setTimeoutsForTest({300ms, 300ms});
        GetParam().arrange(server, elsewhere.origin());
    }
};

TEST_P(WorkflowServiceFailures, EveryOperationTakesItsFailurePath)
{
    const WorkflowService::SaveResult created = save(std::nullopt);
    EXPECT_FALSE(created.id);
    EXPECT_EQ(created.reason, QString::fromUtf8(GetParam().reason));
    EXPECT_FALSE(log.lineContaining("WorkflowService.save: ").isEmpty());

    const WorkflowService::ListResult listed = runTask(WorkflowService::list());
    EXPECT_FALSE(listed.ok);
    EXPECT_TRUE(listed.workflows.isEmpty());
    EXPECT_FALSE(listed.reason.isEmpty());
    EXPECT_FALSE(log.lineContaining("WorkflowService.list: ").isEmpty());

    EXPECT_FALSE(runTask(WorkflowService::deleteWorkflow(QStringLiteral("w1"))));
    EXPECT_FALSE(log.lineContaining("WorkflowService.delete: ").isEmpty());
    // An empty `elsewhere` shows that the redirect case was not followed.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    expectTokenNeverLogged();
}

// "bad json" sends a truncated body; "answer without a usable id" returns a name ending in `..`
// and `documents` as an object, not an array. Deletions get 404 or 409 there because only their
// status is read. "slow" never answers, so the timeout ends it. "redirect" answers 307 to the same
// path on `elsewhere`.
const FailureCase kFailures[] = {
    {"forbidden",
     [](test::ScriptedHttpServer& s, const QString&) {
         s.setReply([](const LocalHttpRequest&) {
             return test::jsonReply(403, R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})");
         });
     },
     "không có quyền truy cập (mã 403)"},
    {"server error",
     [](test::ScriptedHttpServer& s, const QString&) {
         s.setReply([](const LocalHttpRequest&) { return test::jsonReply(500, "{}"); });
     },
     "máy chủ báo lỗi (mã 500)"},
    {"bad json",
     [](test::ScriptedHttpServer& s, const QString&) {
         // A deletion's answer is not read: only its status can fail it.
         s.setReply([](const LocalHttpRequest& r) {
             return test::jsonReply(r.method == "DELETE" ? 404 : 200, "{\"name\":");
         });
     },
     "phản hồi của máy chủ không hợp lệ"},
    {"answer without a usable id",
     [](test::ScriptedHttpServer& s, const QString&) {
         s.setReply([](const LocalHttpRequest& r) {
             return test::jsonReply(r.method == "DELETE" ? 409 : 200,
                                    R"({"name":"projects/p/x/..","documents":{}})");
         });
     },
     "phản hồi của máy chủ không hợp lệ"},
    {"slow", [](test::ScriptedHttpServer& s, const QString&) { s.hold(); }, "máy chủ không phản hồi kịp"},
    {"redirect",
     [](test::ScriptedHttpServer& s, const QString& elsewhere) {
         s.setReply([elsewhere](const LocalHttpRequest& request) {
             LocalHttpResponse moved = LocalHttpResponse::text(307, "");
             moved.headers.append({"Location", (elsewhere + request.path).toUtf8()});
             return moved;
         });
     },
     "máy chủ chuyển hướng sang địa chỉ khác"},
};

// No name generator is given, so gtest numbers the instances; `PrintTo` supplies the labels in
// failure output.
INSTANTIATE_TEST_SUITE_P(Answers, WorkflowServiceFailures, ::testing::ValuesIn(kFailures));

// A peer that echoes the request's token: the diagnostic line quotes the body with the token masked,
// also where the quoted part would end inside it.
TEST_F(WorkflowServiceRequests, AnAnswerThatEchoesTheTokenIsPrintedWithTheTokenMasked)
{
    // The body is padded so that the second copy of the token starts at byte 290: `start.size()`
    // plus `290 - start.size()` is 290, and the 13-character token runs through byte 302. A status
    // of 400 maps to the server-error reason.
    const QByteArray start = R"({"error":{"message":"refused Bearer )" + kToken.toUtf8() + R"(","echo":")";
    const QByteArray body = start + QByteArray(290 - start.size(), 'x') + kToken.toUtf8() + "\"}}";
    server.setReply([body](const LocalHttpRequest&) { return test::jsonReply(400, body); });

    EXPECT_EQ(save(std::nullopt).reason, QStringLiteral("máy chủ báo lỗi (mã 400)"));

    const QString line = log.lineContaining(QStringLiteral("WorkflowService.save: 400"));
    ASSERT_FALSE(line.isEmpty());
    EXPECT_TRUE(line.contains(QStringLiteral("refused ***"))) << line.toStdString();
    expectTokenNeverLogged();
}

TEST_F(WorkflowServiceRequests, AClosedServerIsAConnectionFailure)
{
    server.close();
    // A closed port fails at connection time, which has its own reason, distinct from the HTTP
    // failure reasons.
    EXPECT_EQ(save(std::nullopt).reason, QStringLiteral("không kết nối được máy chủ"));
    EXPECT_FALSE(runTask(WorkflowService::list()).ok);
}

TEST_F(WorkflowServiceRequests, ListingReadsEveryPageAndSortsNewestFirst)
{
    // Three pages are served: no token gives a and b with next "p2"; "p2" gives c with next
    // "p/3+"; anything else gives d with no next token.
    server.route("GET", kCollection, [](const LocalHttpRequest& request) {
        const QString token = request.query.queryItemValue("pageToken");
        if (token.isEmpty())
            return page({listedDocument("a", "A", "2026-01-02T00:00:00Z"),
                         listedDocument("b", "B", "2026-01-04T00:00:00Z")},
                        "p2");
        if (token == QLatin1String("p2"))
            return page({listedDocument("c", "C", "2026-01-03T00:00:00Z")}, "p/3+");
        return page({listedDocument("d", "D", "2026-01-01T00:00:00Z")});
    });
    const WorkflowService::ListResult listed = runTask(WorkflowService::list());
    ASSERT_TRUE(listed.ok);
    QStringList ids;
    for (const SavedWorkflow& workflow : listed.workflows)
        ids << workflow.id;
    // Sorted by `updatedAt` descending: b (01-04), c (01-03), a (01-02), d (01-01), across page
    // boundaries.
    EXPECT_EQ(ids, (QStringList{"b", "c", "a", "d"}));

    ASSERT_EQ(server.requests().size(), 3);
    QStringList tokens;
    for (const LocalHttpRequest& request : server.requests()) {
        EXPECT_EQ(request.query.queryItemValue("pageSize"), QStringLiteral("100"));
        EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken.toUtf8());
        tokens << request.query.queryItemValue("pageToken", QUrl::FullyDecoded);
    }
    // "p/3+" comes back intact after decoding, so the service must encode the token in the query
    // for `/` and `+` to survive.
    EXPECT_EQ(tokens, (QStringList{"", "p2", "p/3+"}));
}

TEST_F(WorkflowServiceRequests, APageThatFailsFailsTheListing)
{
    // The first GET gets a page that points to "p2", the second gets a 503. The already-read page
    // is discarded rather than returned as a partial list.
    server.script(
        "GET", kCollection,
        {page({listedDocument("a", "A", "2026-01-02T00:00:00Z")}, "p2"), test::jsonReply(503, "{}")});
    const WorkflowService::ListResult listed = runTask(WorkflowService::list());
    EXPECT_FALSE(listed.ok);
    EXPECT_TRUE(listed.workflows.isEmpty());
    EXPECT_EQ(listed.reason, QStringLiteral("máy chủ báo lỗi (mã 503)"));
}

TEST_F(WorkflowServiceRequests, PageTokensAreFollowedUpToTheCap)
{
    int served = 0;
    // Every page names a next token, so only the service's page cap can end the listing; with one
    // document per page, the counts of requests and workflows both equal the cap, which the log
    // line gives as 50.
    server.route("GET", kCollection, [&served](const LocalHttpRequest&) {
        ++served;
        return page({listedDocument(QStringLiteral("w%1").arg(served), "W", "2026-01-01T00:00:00Z")},
                    QStringLiteral("t%1").arg(served));
    });
    const WorkflowService::ListResult listed = runTask(WorkflowService::list());
    EXPECT_TRUE(listed.ok);
    EXPECT_EQ(served, WorkflowService::kMaxListPages);
    EXPECT_EQ(listed.workflows.size(), WorkflowService::kMaxListPages);
    EXPECT_FALSE(log.lineContaining("WorkflowService.list: stopped after 50 pages").isEmpty());
}

TEST_F(WorkflowServiceRequests, UnreadableDocumentsAreSkippedWithALine)
{
    const QJsonObject goodNode{
        {"mapValue", QJsonObject{{"fields", QJsonObject{{"uid", QJsonObject{{"stringValue", "n1"}}}}}}}};
    const QJsonObject badNode{{"mapValue", QJsonObject{{"fields", QJsonObject{{"uid", "not typed"}}}}}};
    QJsonObject withNodes = listedDocument("ok", "Tốt", "2026-01-02T00:00:00Z");
    QJsonObject fields = withNodes.value("fields").toObject();
    fields.insert("nodes",
                  QJsonObject{{"arrayValue", QJsonObject{{"values", QJsonArray{goodNode, badNode, 5}}}}});
    withNodes.insert("fields", fields);
    // Document #1 is valid, #2 is a string, #3 has no name, and #4 has a number for `fields`.
    // Inside #1, node #2 has an untyped uid and node #3 is a number. Numbering in the log lines
    // starts at 1.
    server.route("GET", kCollection, [&](const LocalHttpRequest&) {
        return page({withNodes, QJsonValue("text"), QJsonObject{{"fields", QJsonObject{}}},
                     QJsonObject{{"name", "projects/p/databases/(default)/documents/users/u1/workflows/x"},
                                 {"fields", 3}}});
    });
    const WorkflowService::ListResult listed = runTask(WorkflowService::list());
    ASSERT_TRUE(listed.ok);
    ASSERT_EQ(listed.workflows.size(), 1);
    EXPECT_EQ(listed.workflows.first().id, QStringLiteral("ok"));
    ASSERT_EQ(listed.workflows.first().nodes.size(), 1);
    EXPECT_EQ(listed.workflows.first().nodes.first().value("uid"), QStringLiteral("n1"));
    EXPECT_FALSE(log.lineContaining("WorkflowService.list: document #2 skipped").isEmpty());
    EXPECT_FALSE(log.lineContaining("WorkflowService.list: document #3 skipped").isEmpty());
    EXPECT_FALSE(log.lineContaining("WorkflowService.list: document #4 skipped").isEmpty());
    EXPECT_FALSE(log.lineContaining("nodes #2 cannot be read, skipped").isEmpty());
    EXPECT_FALSE(log.lineContaining("nodes #3 cannot be read, skipped").isEmpty());
}

TEST_F(WorkflowServiceRequests, DeleteCountsOnlyAConfirmedDeletion)
{
    // Answers are scripted in order: the first deletion gets 200 and counts; the second gets 500
    // and does not.
    server.script("DELETE", kCollection, {test::jsonReply(200, "{}"), test::jsonReply(500, "{}")});
    EXPECT_TRUE(runTask(WorkflowService::deleteWorkflow(QStringLiteral("w#1"))));
    EXPECT_FALSE(runTask(WorkflowService::deleteWorkflow(QStringLiteral("w#1"))));
    ASSERT_EQ(server.requests().size(), 2);
    // `#` in the id is sent as `%23`, so it stays part of the path and does not start a fragment.
    EXPECT_EQ(server.requests().first().url.path(QUrl::FullyEncoded), kCollection + QStringLiteral("/w%231"));
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer " + kToken.toUtf8());
}

TEST(WorkflowServiceProject, TheConfiguredProjectOnlyWhenItIsAProjectId)
{
    // With the emulator host set, the endpoint is plain HTTP to that host, as the base URL check
    // shows.
    const test::ScopedEnv emulator("FIRESTORE_EMULATOR_HOST", QByteArray("127.0.0.1:8080"));
    struct Case {
        const char* env;
        const char* project;
    };
    // Only a value that looks like a project id is used; empty, path-like or uppercase values fall
    // back to the built-in project.
    const Case cases[] = {
        {"", "demo-velantis"},
        {"FIREBASE_PROJECT_ID=shop-prod-42\n", "shop-prod-42"},
        {"FIREBASE_PROJECT_ID=\n", "demo-velantis"},
        {"FIREBASE_PROJECT_ID=../../other\n", "demo-velantis"},
        {"FIREBASE_PROJECT_ID=Upper\n", "demo-velantis"},
    };
    for (const Case& c : cases) {
        // Resetting before each parse stops the previous case's project id from carrying over.
        EnvLoader::instance().resetForTest();
        EnvLoader::instance().parseEnv(QString::fromUtf8(c.env));
        EXPECT_EQ(WorkflowService::projectId(), QString::fromUtf8(c.project)) << c.env;
        EXPECT_EQ(WorkflowService::endpoint().baseUrl(),
                  QStringLiteral("http://127.0.0.1:8080/v1/projects/") + c.project +
                      QStringLiteral("/databases/(default)/documents"))
            << c.env;
    }
}

} // namespace
} // namespace velantis

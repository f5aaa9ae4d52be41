/*
 * Checks the sandbox server end to end through its in-process API and plain HTTP: how it addresses
 * and names its services, how injected faults meet requests, what its admin endpoints do, and how
 * a saved state file loads again. Faults are keyed by a path prefix and met only by requests whose
 * path starts with it. Each one answers a status and body, waits, sends a body that is not JSON,
 * closes the connection, or lets the request through first. Unless its count is 0, it is spent
 * after that many requests; clearFaults and the admin "clearFaults" command remove any that are
 * left.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::HttpResult;
using test::integerValue;
using test::SandboxHttp;
using test::stringValue;

class SandboxTest : public test::SandboxHttpTest {
protected:
    // Looks up an account with an ID token that cannot be valid, so a request the fault does not
    // meet gets the identity service's own 400 with INVALID_ID_TOKEN.
    HttpResult lookupGarbage() { return http->accounts("lookup", {{"idToken", "x"}}); }
};

TEST_F(SandboxTest, AddressesAndServices)
{
    EXPECT_NE(sandbox->port(), 0);
    EXPECT_EQ(sandbox->origin(), QStringLiteral("http://127.0.0.1:%1").arg(sandbox->port()));
    EXPECT_EQ(sandbox->hostPort(), QStringLiteral("127.0.0.1:%1").arg(sandbox->port()));
    EXPECT_EQ(sandbox->serviceNamed("auth"), sandbox->service<IdentityService>());
    EXPECT_EQ(sandbox->serviceNamed("documents"), sandbox->service<DocumentService>());

    // A second service under a name that is already taken leaves the first one registered, as the
    // next check shows.
    sandbox->addService(std::make_unique<DocumentService>()); // same name: refused
    EXPECT_EQ(sandbox->serviceNamed("documents"), sandbox->service<DocumentService>());
    // A path that no service claims is answered 404.
    EXPECT_EQ(http->send("GET", "/nothing/here").status, 404);
}

TEST_F(SandboxTest, InjectedFaultsAnswerTheNextRequestsOfTheirPrefixOnly)
{
    const QString prefix = "/identitytoolkit.googleapis.com/v1/accounts:lookup";
    // The fault's fields are, in order: status, body, delay, whether the body is sent as text that
    // is not JSON, and count. With a count of 2, exactly the next two lookups are faulted.
    sandbox->injectFault(prefix, {503, R"({"error":{"code":503,"status":"UNAVAILABLE"}})", 0, false, 2});

    // signUp shares the origin but not the prefix, so the fault does not meet it and is not spent
    // by it.
    const HttpResult other = http->accounts("signUp", {{"email", "f@example.org"}, {"password", "secret1"}});
    EXPECT_EQ(other.status, 200);
    for (int i = 0; i < 2; ++i) {
        const HttpResult faulted = lookupGarbage();
        EXPECT_EQ(faulted.status, 503);
        EXPECT_EQ(faulted.errorStatus(), "UNAVAILABLE");
    }
    // Both uses are spent, so the lookup reaches the identity service again.
    EXPECT_EQ(lookupGarbage().errorMessage(), "INVALID_ID_TOKEN");

    // With status 0 and the malformed flag, the answer is a 200 whose body does not parse, which
    // tests a client's JSON handling.
    sandbox->injectFault(prefix, {0, {}, 0, true, 1});
    const HttpResult malformed = lookupGarbage();
    EXPECT_EQ(malformed.status, 200);
    QJsonParseError error;
    QJsonDocument::fromJson(malformed.body, &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);

    // A delay alone answers normally afterwards.
    sandbox->injectFault(prefix, {0, {}, 50, false, 1});
    EXPECT_EQ(lookupGarbage().errorMessage(), "INVALID_ID_TOKEN");

    // A count of 0 never runs out: three lookups in a row all get 500 until clearFaults removes
    // it.
    sandbox->injectFault(prefix, {500, "boom", 0, false, 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lookupGarbage().status, 500);
    sandbox->clearFaults();
    EXPECT_EQ(lookupGarbage().status, 400);
}

TEST_F(SandboxTest, FaultsAndResetOverHttp)
{
    // The admin "fault" command takes the fault as JSON. Here the body is an object, and the
    // prefix "/v1/projects/" covers every document call.
    ASSERT_EQ(
        http->admin("fault", {{"pathPrefix", "/v1/projects/"},
                              {"status", 429},
                              {"body", QJsonObject{{"error", QJsonObject{{"status", "RESOURCE_EXHAUSTED"}}}}},
                              {"count", 1}})
            .status,
        200);
    const HttpResult limited = http->documents("GET", "/config/app_version", "owner");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.errorStatus(), "RESOURCE_EXHAUSTED");
    // The one-shot fault is spent, so the read reaches the store, which holds no such document.
    EXPECT_EQ(http->documents("GET", "/config/app_version", "owner").status, 404);

    // A prefix that does not start with "/" is refused.
    EXPECT_EQ(http->admin("fault", {{"pathPrefix", "no-slash"}}).status, 400);
    ASSERT_EQ(http->admin("fault", {{"pathPrefix", "/v1/"}, {"status", 500}, {"count", 0}}).status, 200);
    // Clearing removes the lasting 500 fault set just before, so the next read gets the store's
    // 404 and not 500.
    EXPECT_EQ(http->admin("clearFaults", {}).status, 200);
    EXPECT_EQ(http->documents("GET", "/config/app_version", "owner").status, 404);

    http->signUp("r@example.org", "secret1");
    // Reset wipes every account, so the sign-up above is gone.
    ASSERT_EQ(http->admin("reset", {}).status, 200);
    EXPECT_EQ(http->accounts("signInWithPassword", {{"email", "r@example.org"}, {"password", "secret1"}})
                  .errorMessage(),
              "EMAIL_NOT_FOUND");
}

// A connection closed with no answer, the request carried out first or not: over HTTP and
// in-process alike. Every copy is faulted, since Qt sends a request again when its connection closes
// before any answer.
TEST_F(SandboxTest, FaultsCloseTheConnectionAfterOrWithoutApplying)
{
    const QJsonObject write{{"fields", QJsonObject{{"n", integerValue(1)}}}};
    struct Case {
        const char* name;
        std::function<void()> inject;
        bool applied;
    };
    // Each case sets a lasting close fault on document calls. "applied" says whether the PATCH
    // reaches the store before the connection drops.
    const Case cases[] = {
        {"afterApplying over HTTP",
         [&] {
             http->admin("fault",
                         {{"pathPrefix", "/v1/projects/"}, {"close", "afterApplying"}, {"count", 0}});
         },
         true},
        {"withoutApplying over HTTP",
         [&] {
             http->admin("fault",
                         {{"pathPrefix", "/v1/projects/"}, {"close", "withoutApplying"}, {"count", 0}});
         },
         false},
        {"after applying in-process",
         [&] {
             Fault fault;
             fault.count = 0;
             fault.close = Fault::Close::AfterApplying;
             sandbox->injectFault("/v1/projects/", fault);
         },
         true},
        {"without applying in-process",
         [&] {
             Fault fault;
             fault.count = 0;
             fault.close = Fault::Close::WithoutApplying;
             sandbox->injectFault("/v1/projects/", fault);
         },
         false},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.inject();
        // A new document per case, so a write that an earlier case applied cannot make a later
        // case's read succeed.
        const QString path = QStringLiteral("/closed/doc%1").arg(++written);
        const HttpResult closed = http->documents("PATCH", path, "owner", write);
        // Status 0 means no HTTP answer arrived at all.
        EXPECT_EQ(closed.status, 0) << "no answer at all";
        // The fault is cleared before the read; a lasting close fault would otherwise drop the
        // read as well.
        sandbox->clearFaults();
        EXPECT_EQ(http->documents("GET", path, "owner").status, c.applied ? 200 : 404);
    }
    // A close mode other than the two known ones is refused.
    EXPECT_EQ(http->admin("fault", {{"pathPrefix", "/v1/"}, {"close", "sometimes"}}).status, 400);
}

// An error answer given after the request was carried out (a back end that did the work and still
// reported a failure), or instead of it: over HTTP and in-process alike.
TEST_F(SandboxTest, FaultsAnswerAnErrorAfterApplyingOrWithout)
{
    const QJsonObject write{{"fields", QJsonObject{{"n", integerValue(1)}}}};
    const QJsonObject internal{{"error", QJsonObject{{"code", 500}, {"status", "INTERNAL"}}}};
    struct Case {
        const char* name;
        std::function<void()> inject;
        int status;
        bool applied;
    };
    // "apply" makes the write happen before the error answer; without it the write is skipped. The
    // body may be plain text or a JSON object.
    const Case cases[] = {
        {"504 after applying over HTTP",
         [&] {
             http->admin("fault", {{"pathPrefix", "/v1/projects/"},
                                   {"status", 504},
                                   {"body", "<html>Gateway Timeout</html>"},
                                   {"apply", true}});
         },
         504, true},
        {"500 without applying over HTTP",
         [&] {
             http->admin("fault", {{"pathPrefix", "/v1/projects/"}, {"status", 500}, {"body", internal}});
         },
         500, false},
        {"500 after applying in-process",
         [&] {
             Fault fault;
             fault.status = 500;
             fault.body = QJsonDocument(internal).toJson(QJsonDocument::Compact);
             fault.apply = true;
             sandbox->injectFault("/v1/projects/", fault);
         },
         500, true},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No count is given, and the read that follows is answered normally, so each of these
        // faults meets a single request.
        c.inject();
        const QString path = QStringLiteral("/answered/doc%1").arg(++written);
        const HttpResult answered = http->documents("PATCH", path, "owner", write);
        EXPECT_EQ(answered.status, c.status);
        EXPECT_EQ(http->documents("GET", path, "owner").status, c.applied ? 200 : 404);
    }
    // Applying needs an error status to answer with; "apply" must be a boolean; and it cannot be
    // combined with a close mode.
    EXPECT_EQ(http->admin("fault", {{"pathPrefix", "/v1/"}, {"apply", true}}).status, 400) << "no status";
    EXPECT_EQ(http->admin("fault", {{"pathPrefix", "/v1/"}, {"status", 500}, {"apply", "yes"}}).status, 400);
    EXPECT_EQ(
        http->admin("fault",
                    {{"pathPrefix", "/v1/"}, {"status", 500}, {"apply", true}, {"close", "afterApplying"}})
            .status,
        400);
    // The first case's applied write is still there, and this read is not faulted, so none of the
    // refused commands set a fault.
    EXPECT_EQ(http->documents("GET", "/answered/doc1", "owner").status, 200) << "no fault was left behind";
}

// A whole-path fault meets its document only, not the documents below it, so that one read of a
// transaction can be held while the others go on.
TEST_F(SandboxTest, AWholePathFaultMeetsItsDocumentAndNothingBelowIt)
{
    // Faults match the request's full server path, while documents() takes paths below this root,
    // so the prefix has to spell out the root.
    const QString root = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
    const QJsonObject write{{"fields", QJsonObject{{"n", integerValue(1)}}}};
    ASSERT_EQ(http->documents("PATCH", "/users/ada", "owner", write).status, 200);
    ASSERT_EQ(http->documents("PATCH", "/users/ada/transactions/t1", "owner", write).status, 200);
    ASSERT_EQ(
        http->admin("fault", {{"pathPrefix", root + "/users/ada"}, {"status", 503}, {"wholePath", true}})
            .status,
        200);
    // With wholePath, a path that only starts with the prefix does not match and does not spend
    // the fault.
    EXPECT_EQ(http->documents("GET", "/users/ada/transactions/t1", "owner").status, 200) << "below it";
    EXPECT_EQ(http->documents("GET", "/users/ada", "owner").status, 503);
    // Its default single use went to the read above.
    EXPECT_EQ(http->documents("GET", "/users/ada", "owner").status, 200) << "spent";
    // "wholePath" must be a boolean.
    EXPECT_EQ(http->admin("fault", {{"pathPrefix", "/v1/"}, {"status", 500}, {"wholePath", "yes"}}).status,
              400);
}

TEST_F(SandboxTest, AdminEndpointsSetUpAccountsAndDocuments)
{
    // The admin command creates an account with a password, so the ordinary sign-in below finds it
    // and gets the same uid.
    const HttpResult created = http->admin(
        "auth/createUser", {{"email", "op@example.org"}, {"password", "secret1"}, {"displayName", "Op"}});
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    const QString uid = created.json().value("uid").toString();
    const test::Session signedIn = http->signIn("op@example.org", "secret1");
    EXPECT_EQ(signedIn.uid, uid);
    // The admin error here is a plain string under "error", not the nested object that
    // errorMessage() reads.
    EXPECT_EQ(http->admin("auth/createUser", {{"email", "op@example.org"}, {"password", "secret1"}})
                  .json()
                  .value("error")
                  .toString(),
              "EMAIL_EXISTS");

    ASSERT_EQ(http->admin("documents/set", {{"path", "config/credit_costs"},
                                            {"fields", QJsonObject{{"bannerCost", integerValue(30)}}}})
                  .status,
              200);
    // A one-segment path names a collection, not a document, and is refused.
    EXPECT_EQ(http->admin("documents/set", {{"path", "config"}, {"fields", QJsonObject{}}}).status, 400);
    // Field values are checked: an integerValue that is not a number is refused.
    EXPECT_EQ(
        http->admin("documents/set", {{"path", "config/x"},
                                      {"fields", QJsonObject{{"bad", QJsonObject{{"integerValue", "x"}}}}}})
            .status,
        400);
    const HttpResult costs = http->admin("documents/get", {{"path", "config/credit_costs"}});
    EXPECT_EQ(test::fieldsOf(costs), (QJsonObject{{"bannerCost", integerValue(30)}}));
    // A document set through admin can be read by REST with a signed-in user's token.
    EXPECT_EQ(http->documents("GET", "/config/credit_costs", signedIn.idToken).status, 200);

    // Locking writes a boolean "locked" field into the account's users/<uid> document, which its
    // owner can read.
    ASSERT_EQ(http->admin("documents/lockAccount", {{"uid", uid}, {"locked", true}}).status, 200);
    EXPECT_EQ(
        test::fieldsOf(http->documents("GET", "/users/" + uid, signedIn.idToken)).value("locked").toObject(),
        (QJsonObject{{"booleanValue", true}}));

    ASSERT_EQ(http->admin("auth/setDisabled", {{"uid", uid}, {"disabled", true}}).status, 200);
    EXPECT_EQ(http->accounts("signInWithPassword", {{"email", "op@example.org"}, {"password", "secret1"}})
                  .errorMessage(),
              "USER_DISABLED");
    // An unknown uid is answered 404.
    EXPECT_EQ(http->admin("auth/setDisabled", {{"uid", "nobody"}}).status, 404);

    // The lifetime set over HTTP shows on the in-process identity service.
    ASSERT_EQ(http->admin("auth/tokenLifetime", {{"seconds", 2}}).status, 200);
    EXPECT_EQ(sandbox->service<IdentityService>()->tokenLifetime(), 2);
    EXPECT_EQ(http->admin("documents/delete", {{"path", "config/credit_costs"}}).status, 200);
    EXPECT_EQ(http->admin("documents/get", {{"path", "config/credit_costs"}}).status, 404);
    // An unknown admin command is answered 404, like an unknown path.
    EXPECT_EQ(http->admin("unknown", {}).status, 404);
}

TEST_F(SandboxTest, StateFileRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    const test::Session signedUp = http->signUp("keep@example.org", "secret1");
    auto* documents = sandbox->service<DocumentService>();
    documents->setDocument("users/" + signedUp.uid, {{"credits", integerValue(7)}});
    documents->setDocument("vouchers/v1", {{"code", stringValue("KEEP")}});
    // The updateTime is recorded before saving, so the restored document can be shown to keep it
    // rather than get a new one.
    const QString updateTime =
        http->documents("GET", "/vouchers/v1", signedUp.idToken).json().value("updateTime").toString();
    ASSERT_TRUE(sandbox->saveState(file));
    // The saved file must not be readable or writable by the group or by others.
    EXPECT_EQ(QFile::permissions(file) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // A second, separately started sandbox with its own port loads the state that the first one
    // saved.
    auto restored = Sandbox::createDefault();
    ASSERT_TRUE(restored->start());
    ASSERT_TRUE(restored->loadState(file));
    SandboxHttp restoredHttp(restored->origin());
    const test::Session again = restoredHttp.signIn("keep@example.org", "secret1");
    EXPECT_EQ(again.uid, signedUp.uid);
    EXPECT_EQ(restored->service<DocumentService>()->document("users/" + signedUp.uid),
              (QJsonObject{{"credits", integerValue(7)}}));
    EXPECT_EQ(
        restoredHttp.documents("GET", "/vouchers/v1", again.idToken).json().value("updateTime").toString(),
        updateTime);
    // Refresh tokens survive; ID tokens of the old instance do not (new signing secret).
    EXPECT_EQ(restoredHttp.refresh(signedUp.refreshToken).status, 200);
    // The restored instance signs with a new secret, so an ID token from the first instance is
    // answered 401.
    EXPECT_EQ(restoredHttp.documents("GET", "/vouchers/v1", signedUp.idToken).status, 401);

    // A broken file changes nothing.
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file is cut off in the middle of its JSON.
    broken.write("{\"format\": \"velantis-sandbox-state\", \"services\": ");
    broken.close();
    EXPECT_FALSE(restored->loadState(broken.fileName()));
    EXPECT_FALSE(restored->loadState(dir.filePath("missing.json")));
    // Both failed loads left the state loaded earlier in place.
    EXPECT_TRUE(restored->service<DocumentService>()->document("vouchers/v1").has_value());
}

} // namespace
} // namespace velantis::sandbox

// The authentication client when the service says 200 but the body is not what it should be: not
// JSON, JSON of another shape, or an object without the expected fields. Each is a failure; none
// leaves a signed-in state with empty tokens, an account without an id, or a lost stored session.
#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "platform/auth_client.h"
#include "platform/memory_secret_store.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// kAccounts is the shared prefix of the account endpoints; the handlers append the method name
// ("lookup", "update", "signInWithPassword", ...), so a path given to breakAnswer must be built
// the same way to equal request.path exactly.
const QString kAccounts = QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:");
const QString kToken = QStringLiteral("/securetoken.googleapis.com/v1/token");

// Every scripted answer is status 200 with a JSON content type, so only the body can tell the
// client that the answer is unusable.
LocalHttpResponse ok(const QByteArray& json)
{
    return LocalHttpResponse::text(200, json, "application/json; charset=UTF-8");
}

// The service's good answers, one account (uid-1).
LocalHttpResponse goodAnswer(const LocalHttpRequest& request)
{
    const QString& path = request.path;
    // The token endpoint answers with snake_case fields (id_token, expires_in), while the account
    // endpoints use camelCase, so the client has to read both shapes.
    if (path == kToken)
        return ok(R"({"id_token":"idtok-2","refresh_token":"rtok-2","expires_in":"3600","user_id":"uid-1"})");
    if (path == kAccounts + "lookup")
        return ok(R"({"users":[{"localId":"uid-1","email":"ada@example.org","displayName":"Ada"}]})");
    if (path == kAccounts + "update")
        return ok(R"({"localId":"uid-1","displayName":"Ada L.","idToken":"idtok-3","refreshToken":"rtok-3",)"
                  R"("expiresIn":"3600"})");
    // Any other path falls through to here, so signInWithPassword, signUp and signInWithIdp all
    // get this same token pair for uid-1 unless one of them is broken.
    return ok(R"({"localId":"uid-1","email":"ada@example.org","providerId":"google.com",)"
              R"("idToken":"idtok-1","refreshToken":"rtok-1","expiresIn":"3600"})");
}

// Bodies no endpoint should ever answer with a 200.
const QByteArray kNotJson = "<html><body>Signed in!</body></html>";
// This is valid JSON and even carries an idToken, but the top level is an array, so accepting any
// parseable document is not enough.
const QByteArray kArray = R"([{"idToken":"idtok-1"}])";
const QByteArray kEmptyObject = "{}";

// The fixture installs the virtual clock and the in-memory store as the process-wide instances
// before the client is configured, and withdraws them only after the shared client has been reset.
class AuthClientAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock_);
        SecretStore::setInstance(&store_);
        // The lambda captures the shared_ptr by value, so a later breakAnswer or mendAnswers
        // changes what the installed reply returns; a path found in the table answers 200 with its
        // stored body, and every other path gets goodAnswer.
        server_.setReply([broken = broken_](const LocalHttpRequest& request) {
            const auto it = broken->constFind(request.path);
            return it != broken->constEnd() ? ok(*it) : goodAnswer(request);
        });
        restart();
    }
    void TearDown() override
    {
        // client() is the shared AuthClient::instance(), so it is reset before the clock and store
        // it may use are withdrawn.
        client().resetForTest();
        SecretStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    static AuthClient& client() { return AuthClient::instance(); }

    // A new run of the program: nothing in memory, the secret store kept.
    void restart()
    {
        // resetForTest drops all in-memory state while store_ is untouched, so a later
        // restoreSession finds whatever refresh token an earlier sign-in saved.
        client().resetForTest();
        AuthClient::Config config;
        config.apiKey = QStringLiteral("k-1");
        // host:port of the scripted server, which also forms part of the key under which the
        // refresh token is stored, as stored() shows.
        config.emulatorHost = hostPort();
        client().configure(config);
    }

    QString hostPort() const { return server_.origin().mid(QStringLiteral("http://").size()); }
    std::optional<QString> stored()
    {
        // nullopt means no session is kept for this host.
        return runTask(store_.read(QStringLiteral("auth/refresh-token@") + hostPort()));
    }

    // From now on `path` answers 200 with `body`.
    void breakAnswer(const QString& path, const QByteArray& body) { broken_->insert(path, body); }
    // After clearing, every path answers with goodAnswer again.
    void mendAnswers() { broken_->clear(); }

    // Only an AuthException is turned into its code; any other exception escapes and fails the
    // test, and a normal return gives "(no error)".
    static QString failureCode(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const AuthException& error) {
            return error.code();
        }
        return QStringLiteral("(no error)");
    }

    test::VirtualClock clock_;
    MemorySecretStore store_;
    test::ScriptedHttpServer server_;
    // Held through a shared_ptr so the reply lambda and the fixture share one table, keyed by
    // exact request path.
    std::shared_ptr<QHash<QString, QByteArray>> broken_ = std::make_shared<QHash<QString, QByteArray>>();
};

enum class SignIn { Password, NewAccount, Google };

// One row names the sign-in entry point to call and which path answers 200 with which body.
struct SignInCase {
    const char* name;
    SignIn signIn;
    QString brokenPath; // the sign-in call itself, or the account lookup that follows it
    QByteArray body;
};

// PrintTo makes gtest show a failing row by its name rather than as raw bytes.
void PrintTo(const SignInCase& c, std::ostream* out)
{
    *out << c.name;
}

class AuthClientSignInAnswers : public AuthClientAnswers, public ::testing::WithParamInterface<SignInCase> {};

// Every row expects "internal-error" and no trace of the attempt: not signed in, no user, no
// token, no state signal and nothing in the store.
TEST_P(AuthClientSignInAnswers, FailWithoutSigningIn)
{
    const SignInCase& c = GetParam();
    breakAnswer(c.brokenPath, c.body);
    // The spy is attached before the call, so any emission during the failed sign-in is counted.
    QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);

    const QString code = failureCode([&] {
        switch (c.signIn) {
        case SignIn::Password:
            runTask(client().signInWithEmailAndPassword("ada@example.org", "s3cret-pw"));
            break;
        case SignIn::NewAccount:
            runTask(client().createUserWithEmailAndPassword("ada@example.org", "s3cret-pw"));
            break;
        case SignIn::Google:
            // The Google sign-in passes only an ID token, with an empty access token.
            runTask(client().signInWithGoogleCredential("g-id", QString()));
            break;
        }
    });

    EXPECT_EQ(code, "internal-error");
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_EQ(client().currentUser(), std::nullopt);
    // When signed out, idToken() yields nullopt rather than throwing.
    EXPECT_EQ(runTask(client().idToken()), std::nullopt);
    // Zero emissions means the client never announced even a brief signed-in state before failing.
    EXPECT_EQ(stateChanges.count(), 0);
    EXPECT_EQ(stored(), std::nullopt);
}

// This is a cross product: 3 sign-ins times (6 sign-in bodies + 5 lookup bodies) gives 33 rows.
std::vector<SignInCase> signInCases()
{
    const struct {
        const char* name;
        SignIn signIn;
        const char* endpoint;
    } signIns[] = {{"Password", SignIn::Password, "signInWithPassword"},
                   {"NewAccount", SignIn::NewAccount, "signUp"},
                   {"Google", SignIn::Google, "signInWithIdp"}};
    const std::pair<const char*, QByteArray> signInBodies[] = {
        {"NotJson", kNotJson},
        {"Array", kArray},
        {"NoFields", kEmptyObject},
        {"TokensOfTheWrongKind", R"({"localId":"uid-1","idToken":5,"refreshToken":true})"},
        {"EmptyTokens", R"({"localId":"uid-1","idToken":"","refreshToken":"","expiresIn":"3600"})"},
        {"NoRefreshToken", R"({"localId":"uid-1","idToken":"idtok-1","expiresIn":"3600"})"},
    };
    // In these rows the sign-in answer is good, and only the account lookup that follows it is
    // unreadable.
    const std::pair<const char*, QByteArray> lookupBodies[] = {
        {"LookupNotJson", kNotJson},
        {"LookupNoUsers", kEmptyObject},
        {"LookupEmptyUsers", R"({"users":[]})"},
        {"LookupUsersNotAList", R"({"users":{"localId":"uid-1"}})"},
        {"LookupUserWithoutId", R"({"users":[{"email":"ada@example.org"}]})"},
    };
    std::vector<SignInCase> cases;
    for (const auto& signIn : signIns) {
        for (const auto& [name, body] : signInBodies)
            cases.push_back({name, signIn.signIn, kAccounts + signIn.endpoint, body});
        for (const auto& [name, body] : lookupBodies)
            cases.push_back({name, signIn.signIn, kAccounts + "lookup", body});
    }
    return cases;
}

// The name looks like "Password_NotJson"; the array is indexed by int(signIn), so its order must
// match the SignIn enum.
std::string signInCaseName(const ::testing::TestParamInfo<SignInCase>& row)
{
    static const char* const signIns[] = {"Password", "NewAccount", "Google"};
    return std::string(signIns[int(row.param.signIn)]) + "_" + row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AuthClientSignInAnswers, ::testing::ValuesIn(signInCases()), signInCaseName);

// An unreadable answer is not the service refusing the stored session: it stays for the next run.
TEST_F(AuthClientAnswers, RestoringKeepsTheStoredSessionWhenTheAnswerIsUnreadable)
{
    // Sign in first so that the store holds rtok-1 for every later restore.
    runTask(client().signInWithEmailAndPassword("ada@example.org", "s3cret-pw"));
    ASSERT_EQ(stored(), QStringLiteral("rtok-1"));

    // Token answers lacking id_token or carrying an empty one, and lookups with no usable user,
    // must each leave rtok-1 stored.
    const std::pair<QString, QByteArray> answers[] = {
        {kToken, kNotJson},
        {kToken, kArray},
        {kToken, R"({"refresh_token":"rtok-2","expires_in":"3600"})"},
        {kToken, R"({"id_token":"","refresh_token":"rtok-2"})"},
        {kAccounts + "lookup", kEmptyObject},
        {kAccounts + "lookup", R"({"users":[]})"},
        {kAccounts + "lookup", R"({"users":[{}]})"},
    };
    for (const auto& [path, body] : answers) {
        SCOPED_TRACE((path + " " + QString::fromUtf8(body)).toStdString());
        // Mending first means each iteration breaks exactly one path.
        mendAnswers();
        breakAnswer(path, body);
        // restart() comes after breakAnswer, so the fresh client meets the broken answer during
        // restore.
        restart();
        QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);
        runTask(client().restoreSession());
        EXPECT_FALSE(client().isSignedIn());
        EXPECT_EQ(stateChanges.count(), 1) << "the state is announced once, signed out";
        EXPECT_EQ(stored(), QStringLiteral("rtok-1"));
    }

    // With every answer good again, the same rtok-1 restores a session, which proves the earlier
    // failures kept it intact.
    mendAnswers();
    restart();
    runTask(client().restoreSession());
    EXPECT_TRUE(client().isSignedIn()) << "the kept session works once the service answers properly";
}

// Signed in: an unreadable answer to a later call fails that call and leaves the session as it was,
// never with an empty ID token or another account's record.
TEST_F(AuthClientAnswers, ASignedInSessionSurvivesUnreadableAnswers)
{
    struct Case {
        const char* name;
        QString path;
        QByteArray body;
        std::function<void()> call;
        const char* code; // "(no error)": the call may succeed, the session must still hold
    };
    const Case cases[] = {
        {"refresh", kToken, R"({"refresh_token":"rtok-9"})", [] { runTask(client().idToken()); },
         "internal-error"},
        {"reauthenticate without tokens", kAccounts + "signInWithPassword", R"({"localId":"uid-1"})",
         [] { runTask(client().reauthenticate("ada@example.org", "s3cret-pw")); }, "internal-error"},
        {"reauthenticate without id", kAccounts + "signInWithPassword",
         R"({"idToken":"idtok-9","refreshToken":"rtok-9"})",
         [] { runTask(client().reauthenticate("ada@example.org", "s3cret-pw")); }, "internal-error"},
        {"reauthenticate not json", kAccounts + "signInWithPassword", kNotJson,
         [] { runTask(client().reauthenticate("ada@example.org", "s3cret-pw")); }, "internal-error"},
        {"reload without users", kAccounts + "lookup", kEmptyObject, [] { runTask(client().reload()); },
         "internal-error"},
        {"reload user without id", kAccounts + "lookup", R"({"users":[{"email":"x@example.org"}]})",
         [] { runTask(client().reload()); }, "internal-error"},
        {"password change with an empty token", kAccounts + "update", R"({"localId":"uid-1","idToken":""})",
         [] { runTask(client().updatePassword("n3w-secret-pw")); }, "(no error)"},
        {"display name with a token of the wrong kind", kAccounts + "update",
         R"({"localId":"uid-1","idToken":7,"refreshToken":8})",
         [] { runTask(client().updateDisplayName("Ada L.")); }, "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mendAnswers();
        restart();
        runTask(client().signInWithEmailAndPassword("ada@example.org", "s3cret-pw"));
        // Only the refresh row advances the clock 56 minutes, so that idToken() actually calls the
        // token endpoint; in the other rows the token is still fresh and only the broken path is
        // hit.
        clock_.advance(c.path == kToken ? 56min : 0min);
        breakAnswer(c.path, c.body);

        EXPECT_EQ(failureCode(c.call), c.code);

        ASSERT_TRUE(client().isSignedIn());
        EXPECT_EQ(client().currentUser()->uid, "uid-1");
        // Even the update rows, which answer 200 with unusable tokens, must leave the stored
        // refresh token unchanged.
        EXPECT_EQ(stored(), QStringLiteral("rtok-1"));
        mendAnswers();
        // After mending, idToken() must give a non-empty token: the cached idtok-1, or, in the
        // refresh row, one refreshed from the kept rtok-1.
        const std::optional<QString> token = runTask(client().idToken());
        ASSERT_TRUE(token.has_value());
        EXPECT_FALSE(token->isEmpty());
    }
}

} // namespace
} // namespace velantis

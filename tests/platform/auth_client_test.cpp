// The authentication client's own behaviour against a scripted identity-toolkit stand-in: what
// goes over the wire, the shared token refresh, and how failures change the session. The contract
// with real servers is in tests/auth.
#include <QCoroTimer>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "platform/auth_client.h"
#include "platform/local_http_server.h"
#include "platform/memory_secret_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using test::runTask;
using namespace std::chrono_literals;

constexpr char kEmail[] = "ada@example.org";
constexpr char kPassword[] = "s3cret-pw";
// The key is distinctive so that it can be searched for in bodies, queries and log lines.
constexpr char kApiKey[] = "k-123-not-for-urls";

// The handler and the fixture share this state through a shared_ptr; nextToken starts at 2 because
// sign-in hands out idtok-1 and rtok-1, so the first refresh gives idtok-2.
struct FakeState {
    QList<LocalHttpRequest> requests;
    int tokenCalls = 0;
    bool holdToken = false;
    QString tokenError; // the service message the token endpoint answers, when set
    int nextToken = 2;
};

// The answer has the shape {"error":{"code":400,"message":...}}; the client maps the message to
// its own code, e.g. TOKEN_EXPIRED to "user-token-expired".
LocalHttpResponse serviceError(const QString& message)
{
    const QJsonObject error{{"code", 400}, {"message", message}};
    return LocalHttpResponse::json(400, QJsonDocument(QJsonObject{{"error", error}}));
}

LocalHttpResponse ok(const QJsonObject& body)
{
    return LocalHttpResponse::json(200, QJsonDocument(body));
}

// One account (uid-1, ada@example.org); any other e-mail signs in as uid-2.
QCoro::Task<LocalHttpResponse> fakeAnswer(std::shared_ptr<FakeState> state, LocalHttpRequest request)
{
    // Each request is recorded before it is answered, including held and failing ones, so the
    // tests count exactly what went over the wire.
    state->requests.append(request);
    const QJsonObject body = request.json().object();
    const QString path = request.path;
    if (path.endsWith(QLatin1String("/v1/token"))) {
        // The call is counted before the hold, so callers waiting on one held refresh still show
        // up as a single call.
        ++state->tokenCalls;
        // While holdToken is set, the answer is polled every 5 ms and stays pending, which keeps a
        // refresh in flight for concurrent callers.
        while (state->holdToken)
            co_await QCoro::sleepFor(5ms);
        if (!state->tokenError.isEmpty())
            co_return serviceError(state->tokenError);
        // Each successful refresh takes the next number: idtok-2/rtok-2, then idtok-3/rtok-3, and
        // so on.
        const QString n = QString::number(state->nextToken++);
        co_return ok({{"id_token", "idtok-" + n},
                      {"access_token", "idtok-" + n},
                      {"refresh_token", "rtok-" + n},
                      {"expires_in", "3600"},
                      {"token_type", "Bearer"},
                      {"user_id", "uid-1"}});
    }
    if (path.endsWith(QLatin1String("accounts:signInWithPassword"))) {
        // A wrong password is answered with INVALID_PASSWORD, which the client reports as
        // "wrong-password".
        if (body.value("password").toString() != QLatin1String(kPassword))
            co_return serviceError("INVALID_PASSWORD");
        const QString email = body.value("email").toString();
        co_return ok({{"localId", email == QLatin1String(kEmail) ? "uid-1" : "uid-2"},
                      {"email", email},
                      {"registered", true},
                      {"idToken", "idtok-1"},
                      {"refreshToken", "rtok-1"},
                      {"expiresIn", "3600"}});
    }
    if (path.endsWith(QLatin1String("accounts:signInWithIdp"))) {
        // An ID token containing "confirm" gets a needConfirmation answer without tokens, which
        // the client must turn into an error.
        if (body.value("postBody").toString().contains(QLatin1String("confirm")))
            co_return ok({{"needConfirmation", true}, {"email", kEmail}});
        co_return ok({{"providerId", "google.com"},
                      {"localId", "uid-1"},
                      {"idToken", "idtok-1"},
                      {"refreshToken", "rtok-1"},
                      {"expiresIn", "3600"}});
    }
    // lookup, update and the VERIFY_EMAIL request require an ID token starting with "idtok-", so
    // one sent empty or missing is refused with INVALID_ID_TOKEN.
    const bool needsIdToken = path.endsWith(QLatin1String("accounts:lookup")) ||
                              path.endsWith(QLatin1String("accounts:update")) ||
                              body.value("requestType") == QLatin1String("VERIFY_EMAIL");
    if (needsIdToken && !body.value("idToken").toString().startsWith(QLatin1String("idtok-")))
        co_return serviceError("INVALID_ID_TOKEN");
    if (path.endsWith(QLatin1String("accounts:lookup"))) {
        const QJsonArray providers{QJsonObject{{"providerId", "password"}, {"email", kEmail}},
                                   QJsonObject{{"providerId", "google.com"}, {"federatedId", "g-1"}}};
        // createdAt is milliseconds since the epoch as a string; UserFieldsComeFromTheLookup
        // checks that it becomes a UTC time keeping the 123 ms.
        const QJsonObject user{{"localId", "uid-1"},           {"email", kEmail},
                               {"displayName", "Ada"},         {"photoUrl", "https://img.example.org/a.png"},
                               {"emailVerified", true},        {"providerUserInfo", providers},
                               {"createdAt", "1735732800123"}, {"lastLoginAt", "1735732800123"}};
        co_return ok({{"users", QJsonArray{user}}});
    }
    if (path.endsWith(QLatin1String("accounts:update")))
        co_return ok({{"localId", "uid-1"}, {"displayName", body.value("displayName")}});
    if (path.endsWith(QLatin1String("accounts:sendOobCode")))
        co_return ok({{"email", kEmail}});
    co_return LocalHttpResponse::text(404, "unknown");
}

QString errorCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AuthException& error) {
        return error.code();
    }
    return QStringLiteral("(no error)");
}

class AuthClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock_);
        SecretStore::setInstance(&store_);
        // The lambda captures state_ by value, so the handler keeps the fixture's FakeState alive
        // for as long as it exists.
        server_->setHandler(
            [state = state_](LocalHttpRequest request) { return fakeAnswer(state, std::move(request)); });
        // Port 0 lets the system choose a free port; ASSERT stops SetUp if listening fails.
        ASSERT_TRUE(server_->listen(0));
        port_ = server_->port();
        restart();
    }

    void TearDown() override
    {
        client().resetForTest();
        SecretStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    static AuthClient& client() { return AuthClient::instance(); }

    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    void restart()
    {
        client().resetForTest();
        AuthClient::Config config;
        config.apiKey = QString::fromLatin1(kApiKey);
        config.emulatorHost = hostPort();
        client().configure(config);
    }

    void signIn() { runTask(client().signInWithEmailAndPassword(kEmail, kPassword)); }

    std::optional<QString> stored()
    {
        return runTask(store_.read(QStringLiteral("auth/refresh-token@") + hostPort()));
    }

    test::VirtualClock clock_;
    MemorySecretStore store_;
    std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
    // The server is held in a unique_ptr so a test can destroy it mid-test to make the service
    // unreachable.
    std::unique_ptr<LocalHttpServer> server_ = std::make_unique<LocalHttpServer>();
    quint16 port_ = 0;
};

// Nine requests: sign-in and its lookup, one refresh after 56 minutes, reload, update, the
// verification and the reset e-mails, and the Google sign-in and its lookup; any extra or missing
// call fails the size check.
TEST_F(AuthClientTest, ApiKeyTravelsOnlyInItsHeader)
{
    signIn();
    clock_.advance(56min);
    runTask(client().idToken());
    runTask(client().reload());
    runTask(client().updateDisplayName(QStringLiteral("Ada L.")));
    runTask(client().sendEmailVerification());
    runTask(client().sendPasswordResetEmail(kEmail));
    runTask(client().signInWithGoogleCredential(QStringLiteral("g-id"), QStringLiteral("g-access")));

    ASSERT_EQ(state_->requests.size(), 9);
    for (const LocalHttpRequest& request : state_->requests) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.method, "POST");
        // The key must never appear in the URL query, only in the X-Goog-Api-Key header.
        EXPECT_TRUE(request.url.query().isEmpty());
        EXPECT_FALSE(request.body.contains(kApiKey));
        EXPECT_EQ(request.header("X-Goog-Api-Key"), kApiKey);
        EXPECT_TRUE(request.path.startsWith("/identitytoolkit.googleapis.com/v1/accounts:") ||
                    request.path == "/securetoken.googleapis.com/v1/token");
    }
}

TEST_F(AuthClientTest, ConcurrentCallersShareOneRefresh)
{
    signIn();
    clock_.advance(56min);
    state_->holdToken = true;
    // All three tasks are created while the token answer is held; a tokenCalls of 1 shows that one
    // request served them all.
    std::vector<QCoro::Task<std::optional<QString>>> callers;
    for (int i = 0; i < 3; ++i)
        callers.push_back(client().idToken());
    state_->holdToken = false;
    for (auto& caller : callers)
        EXPECT_EQ(runTask(std::move(caller)), QStringLiteral("idtok-2"));
    EXPECT_EQ(state_->tokenCalls, 1);

    // The refreshed token is good for another hour less the margin.
    clock_.advance(54min);
    EXPECT_EQ(runTask(client().idToken()), QStringLiteral("idtok-2"));
    EXPECT_EQ(state_->tokenCalls, 1);
    // A refresh also replaces the stored refresh token with the new one.
    EXPECT_EQ(stored(), QStringLiteral("rtok-2"));
}

TEST_F(AuthClientTest, RefreshRefusedForGoodEndsTheSession)
{
    // USER_NOT_FOUND and INVALID_REFRESH_TOKEN both map to "user-token-expired"; only
    // USER_DISABLED keeps its own code.
    const struct {
        const char* serverMessage;
        const char* clientCode;
    } cases[] = {
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"USER_DISABLED", "user-disabled"},
        {"USER_NOT_FOUND", "user-token-expired"},
        {"INVALID_REFRESH_TOKEN", "user-token-expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverMessage);
        state_->tokenError.clear();
        signIn();
        // The spy is attached after the sign-in, so the single expected emission is the sign-out
        // caused by the refusal.
        QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);
        state_->tokenError = QString::fromLatin1(c.serverMessage);
        clock_.advance(56min);
        EXPECT_EQ(errorCode([&] { runTask(client().idToken()); }), c.clientCode);
        EXPECT_FALSE(client().isSignedIn());
        EXPECT_EQ(stateChanges.count(), 1);
        // A definitive refusal also deletes the stored refresh token.
        EXPECT_EQ(stored(), std::nullopt);
    }
}

TEST_F(AuthClientTest, UnreachableServiceKeepsTheSession)
{
    signIn();
    // With the server gone, every later request fails at the network level instead of getting an
    // answer.
    server_.reset(); // also drops the connections kept alive
    clock_.advance(56min);
    EXPECT_EQ(errorCode([&] { runTask(client().idToken()); }), "network-request-failed");
    // A transport failure is not a refusal, so both the session and rtok-1 stay.
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(stored(), QStringLiteral("rtok-1"));

    // Offline at start: signed out for this run, the stored session kept for the next.
    restart();
    QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);
    runTask(client().restoreSession());
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_EQ(stateChanges.count(), 1);
    EXPECT_EQ(stored(), QStringLiteral("rtok-1"));
}

TEST_F(AuthClientTest, RestoredSessionRefusedByTheServiceIsRemoved)
{
    signIn();
    restart();
    // Unlike the offline case, here the service answers and refuses rtok-1, so the restore removes
    // it.
    state_->tokenError = QStringLiteral("INVALID_REFRESH_TOKEN");
    runTask(client().restoreSession());
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(AuthClientTest, UserFieldsComeFromTheLookup)
{
    signIn();
    const AuthUser user = *client().currentUser();
    EXPECT_EQ(user.uid, "uid-1");
    EXPECT_EQ(user.email, kEmail);
    EXPECT_EQ(user.displayName, "Ada");
    EXPECT_EQ(user.photoUrl, "https://img.example.org/a.png");
    EXPECT_TRUE(user.emailVerified);
    // The provider ids follow the order of providerUserInfo in the lookup answer.
    EXPECT_EQ(user.providerIds, QStringList({"password", "google.com"}));
    EXPECT_EQ(user.creationTime.timeSpec(), Qt::UTC);
    EXPECT_EQ(user.creationTime, QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0, 123), Qt::UTC));
}

TEST_F(AuthClientTest, EmulatorHostMustBeLoopback)
{
    const QString port = QString::number(port_);
    const struct {
        QString host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1:" + port, true},
        {"localhost:" + port, true},
        {"192.0.2.10:" + port, false},
        {"example.org:" + port, false},
        {"127.0.0.1:1@example.org:" + port, false},
        {"127.0.0.1", false},
        {"127.0.0.1:" + port + "/path", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        client().resetForTest();
        AuthClient::Config config;
        config.apiKey = QString::fromLatin1(kApiKey);
        config.emulatorHost = c.host;
        client().configure(config);
        // The count before the sign-in shows whether this attempt reached the server at all.
        const int before = int(state_->requests.size());
        const QString code = errorCode([&] { signIn(); });
        EXPECT_EQ(code, c.accepted ? "(no error)" : "internal-error");
        EXPECT_EQ(state_->requests.size() > before, c.accepted);
    }
}

TEST_F(AuthClientTest, WithoutSecretStoreTheSessionLastsOneRun)
{
    // With the store unavailable, the sign-in still works in memory, but nothing is written for
    // the next run.
    store_.setAvailable(false);
    signIn();
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(runTask(client().idToken()), QStringLiteral("idtok-1"));

    store_.setAvailable(true);
    EXPECT_EQ(stored(), std::nullopt);
    restart();
    runTask(client().restoreSession());
    EXPECT_FALSE(client().isSignedIn());
}

TEST_F(AuthClientTest, ReauthenticationAsAnotherAccountIsRefused)
{
    signIn();
    EXPECT_EQ(errorCode([&] { runTask(client().reauthenticate("bo@example.org", kPassword)); }),
              "user-mismatch");
    EXPECT_EQ(client().currentUser()->uid, "uid-1");
    EXPECT_EQ(errorCode([&] { runTask(client().reauthenticate(kEmail, "wrong")); }), "wrong-password");
    EXPECT_TRUE(client().isSignedIn());
}

TEST_F(AuthClientTest, UserOperationsNeedASignedInUser)
{
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"updateDisplayName", [] { runTask(client().updateDisplayName("x")); }},
        {"reload", [] { runTask(client().reload()); }},
        {"reauthenticate", [] { runTask(client().reauthenticate(kEmail, kPassword)); }},
        {"updatePassword", [] { runTask(client().updatePassword("new-pass-1")); }},
        {"sendEmailVerification", [] { runTask(client().sendEmailVerification()); }},
        {"deleteUser", [] { runTask(client().deleteUser()); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorCode(call), "no-current-user");
    }
    // When signed out, idToken() yields nullopt; the empty request list shows that none of these
    // calls reached the server.
    EXPECT_EQ(runTask(client().idToken()), std::nullopt);
    EXPECT_TRUE(state_->requests.isEmpty());
}

TEST_F(AuthClientTest, GoogleCredentialIsFormEncoded)
{
    // Both tokens contain characters that must be percent-encoded in postBody: '+', '&', '=',
    // space and '/'.
    runTask(client().signInWithGoogleCredential(QStringLiteral("a+b&c=d"), QStringLiteral("ya29 /x")));
    ASSERT_FALSE(state_->requests.isEmpty());
    const QJsonObject body = state_->requests.first().json().object();
    EXPECT_EQ(body.value("postBody").toString(),
              "id_token=a%2Bb%26c%3Dd&access_token=ya29%20%2Fx&providerId=google.com");
    EXPECT_EQ(body.value("requestUri").toString(), "http://localhost");
    EXPECT_TRUE(body.value("returnSecureToken").toBool());
    EXPECT_TRUE(client().isSignedIn());

    runTask(client().signOut());
    // The "confirm" ID token triggers the needConfirmation answer, which must leave the client
    // signed out.
    EXPECT_EQ(errorCode([] { runTask(client().signInWithGoogleCredential("confirm", QString())); }),
              "account-exists-with-different-credential");
    EXPECT_FALSE(client().isSignedIn());
}

TEST_F(AuthClientTest, SecretsStayOutOfTheLog)
{
    // The capture covers every path that handles a secret: sign-in, refresh, password change,
    // failed reauthentication, refused refresh and restore.
    test::LogCapture log;
    signIn();
    clock_.advance(56min);
    runTask(client().idToken());
    runTask(client().updatePassword(QStringLiteral("n3w-secret-pw")));
    errorCode([] { runTask(client().reauthenticate(kEmail, "wr0ng-secret-pw")); });
    state_->tokenError = QStringLiteral("TOKEN_EXPIRED");
    clock_.advance(56min);
    errorCode([] { runTask(client().idToken()); });
    restart();
    runTask(client().restoreSession());

    // A non-empty capture rules out a test that passes only because nothing was logged; the
    // prefixes "idtok-" and "rtok-" catch every token number.
    ASSERT_FALSE(log.lines().isEmpty());
    for (const char* secret : {kPassword, "n3w-secret-pw", "wr0ng-secret-pw", kApiKey, "idtok-", "rtok-"})
        EXPECT_EQ(log.lineContaining(QString::fromLatin1(secret)), QString()) << secret;
}

} // namespace
} // namespace velantis

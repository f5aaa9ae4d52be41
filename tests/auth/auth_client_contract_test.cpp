// The authentication client against real identity-toolkit servers: the sandbox and the official
// local emulator. Every case runs against each server through a recording proxy, so that what the
// client sent can be checked as well as what it got back.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

#include "platform/auth_client.h"
#include "platform/memory_secret_store.h"
#include "platform/secret_store.h"
#include "sandbox_auth_server.h"
#include "support/auth_emulator_server.h"
#include "support/recording_proxy.h"
#include "support/run_task.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/google_authorization_service.h"

namespace velantis {
namespace {

using test::runTask;
using namespace std::chrono_literals;

// The servers start once for the whole program and stop after the last case.
class AuthServersEnvironment final : public ::testing::Environment {
public:
    void TearDown() override
    {
        test::SandboxAuthServer::stopShared();
        test::AuthEmulatorServer::stopShared();
    }
};
// AddGlobalTestEnvironment takes ownership of the environment; keeping its answer in a
// namespace-scope constant makes the registration run during static initialisation, before the
// tests start.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AuthServersEnvironment);

// The first field of each row names the instantiated cases (e.g.
// Servers/AuthContract.SignUpThenSignInGivesTheSameAccount/sandbox); the second returns the shared
// server only when a case of that row runs, so an unused server is never created.
const test::AuthServerFactory kServers[] = {
    {"sandbox", []() -> test::AuthServerUnderTest& { return test::SandboxAuthServer::shared(); }},
    {"emulator", []() -> test::AuthServerUnderTest& { return test::AuthEmulatorServer::shared(); }},
};

// Answers the code of the AuthException the call threw, so failures compare as plain strings; "(no
// error)" on success never equals an expected code, and any other exception escapes and fails the
// case.
QString code(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AuthException& error) {
        return error.code();
    }
    return QStringLiteral("(no error)");
}

// Every TEST_P below runs once per row of kServers against that row's server.
class AuthContract : public ::testing::TestWithParam<test::AuthServerFactory> {
protected:
    void SetUp() override
    {
        server_ = &GetParam().server();
        // A server that cannot start skips the case; SetUp returns here with proxy_ still null.
        if (const auto reason = server_->ensureStarted())
            GTEST_SKIP() << reason->toStdString();
        // The client then reads virtual time, which clock_.advance() moves, and keeps its refresh
        // token in store_; both are unset in TearDown before these members are destroyed.
        Clock::setInstance(&clock_);
        SecretStore::setInstance(&store_);
        // The client is pointed at the proxy rather than the server (see restart), so every
        // request and answer is recorded; restart() reads proxy_, so this must come first.
        proxy_ = std::make_unique<test::RecordingProxy>(server_->hostPort());
        restart();
        email_ = QStringLiteral("u-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    }

    void TearDown() override
    {
        // A null proxy means SetUp skipped before creating it, so nothing was configured and
        // nothing went over the wire.
        if (!proxy_)
            return;
        // The client is reset before its clock and store are unset.
        client().resetForTest();
        SecretStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
        // Whatever went over the wire, the key only ever travelled in its header.
        for (const auto& seen : proxy_->seen()) {
            // No request may carry a query string, so the key never appears in a URL.
            EXPECT_TRUE(seen.query.isEmpty()) << seen.path.toStdString();
            EXPECT_EQ(seen.header("X-Goog-Api-Key"), kApiKey) << seen.path.toStdString();
        }
    }

    // AuthClient is a process-wide singleton, so each case resets and reconfigures it rather than
    // owning one.
    static AuthClient& client() { return AuthClient::instance(); }

    // What a new run of the program does: nothing in memory, the same secret store.
    void restart()
    {
        // Only the in-memory session is dropped; store_ keeps the refresh token, as it would
        // across program runs.
        client().resetForTest();
        AuthClient::Config config;
        config.apiKey = QString::fromLatin1(kApiKey);
        config.emulatorHost = proxy_->hostPort();
        client().configure(config);
    }

    std::optional<QString> storedToken()
    {
        // The entry name embeds the proxy's host:port, the host the client is configured with; an
        // empty answer means no session is persisted.
        return runTask(store_.read(QStringLiteral("auth/refresh-token@") + proxy_->hostPort()));
    }

    static constexpr const char kApiKey[] = "contract-test-key";
    static constexpr const char kPassword[] = "first-secret-1";

    test::AuthServerUnderTest* server_ = nullptr;
    test::VirtualClock clock_;
    MemorySecretStore store_;
    std::unique_ptr<test::RecordingProxy> proxy_;
    QString email_;
};

TEST_P(AuthContract, SignUpThenSignInGivesTheSameAccount)
{
    const AuthUser created = runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    EXPECT_FALSE(created.uid.isEmpty());
    EXPECT_EQ(created.email, email_);
    EXPECT_FALSE(created.emailVerified);
    // A password account lists the "password" provider.
    EXPECT_TRUE(created.providerIds.contains(QStringLiteral("password")));
    ASSERT_TRUE(created.creationTime.isValid());
    EXPECT_EQ(created.creationTime.timeSpec(), Qt::UTC);
    // Compared with the wall clock, not clock_, since the server stamps the time; a day of slack
    // allows for skew.
    EXPECT_LT(std::abs(created.creationTime.secsTo(QDateTime::currentDateTimeUtc())), 24 * 3600);
    EXPECT_EQ(client().currentUser(), created);

    runTask(client().signOut());
    const AuthUser signedIn = runTask(client().signInWithEmailAndPassword(email_, kPassword));
    EXPECT_EQ(signedIn.uid, created.uid);
    // An equal creation time after a fresh sign-in shows it comes from the server, not from the
    // client's memory.
    EXPECT_EQ(signedIn.creationTime, created.creationTime);
    EXPECT_TRUE(client().isSignedIn());
}

TEST_P(AuthContract, RefusalsCarryTheClientCodes)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    runTask(client().signOut());
    const QString unknown = QStringLiteral("nobody-") + email_;
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* expected;
    };
    // Each call maps a server refusal to the client's code; "12345" is five characters, and
    // "not-an-email" has no @.
    const Case cases[] = {
        {"wrong password", [&] { runTask(client().signInWithEmailAndPassword(email_, "not-it-1")); },
         "wrong-password"},
        {"unknown e-mail", [&] { runTask(client().signInWithEmailAndPassword(unknown, kPassword)); },
         "user-not-found"},
        {"duplicate e-mail", [&] { runTask(client().createUserWithEmailAndPassword(email_, kPassword)); },
         "email-already-in-use"},
        {"weak password", [&] { runTask(client().createUserWithEmailAndPassword(unknown, "12345")); },
         "weak-password"},
        {"malformed e-mail", [&] { runTask(client().signInWithEmailAndPassword("not-an-email", kPassword)); },
         "invalid-email"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(c.call), QString::fromLatin1(c.expected));
        // No refusal may leave a session behind.
        EXPECT_FALSE(client().isSignedIn());
    }
    // The sign-out at the start removed the stored token and no refusal wrote one.
    EXPECT_FALSE(storedToken());
}

TEST_P(AuthContract, EnumerationProtectionAnswersInvalidCredential)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    runTask(client().signOut());
    // The sandbox answers false here, so this case runs only on the emulator.
    if (!server_->setEmailEnumerationProtection(true))
        GTEST_SKIP() << "this server has no e-mail enumeration protection switch";
    const QString wrongPassword =
        code([&] { runTask(client().signInWithEmailAndPassword(email_, QStringLiteral("not-it-1"))); });
    const QString unknownEmail =
        code([&] { runTask(client().signInWithEmailAndPassword(QStringLiteral("x-") + email_, kPassword)); });
    // Turned off again at once, since the server is shared by every later case.
    server_->setEmailEnumerationProtection(false);
    EXPECT_EQ(wrongPassword, "invalid-credential");
    EXPECT_EQ(unknownEmail, "invalid-credential");
}

TEST_P(AuthContract, DisabledAccountIsRefusedAndItsSessionEnds)
{
    const AuthUser user = runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    // Only the server knows of the disabling; the client keeps its session until it next talks to
    // the server.
    server_->disableUser(user.uid);
    QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);

    // The live session ends at its next token refresh.
    clock_.advance(56min);
    // At 56 minutes the hour-long token is within the refresh window (see
    // TokenIsRefreshedNearExpiry), so idToken() refreshes and the server refuses the disabled
    // user.
    EXPECT_EQ(code([&] { runTask(client().idToken()); }), "user-disabled");
    EXPECT_FALSE(client().isSignedIn());
    // Exactly one change: signed in to signed out; the spy was attached after sign-up.
    EXPECT_EQ(stateChanges.count(), 1);
    EXPECT_FALSE(storedToken());

    EXPECT_EQ(code([&] { runTask(client().signInWithEmailAndPassword(email_, kPassword)); }),
              "user-disabled");
    EXPECT_FALSE(client().isSignedIn());
}

TEST_P(AuthContract, DisplayNameIsKeptByTheService)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    // Non-ASCII characters check that the name survives the round trip through the service.
    const QString name = QStringLiteral("Nguyễn Ngọc Ánh");
    runTask(client().updateDisplayName(name));
    EXPECT_EQ(client().currentUser()->displayName, name);

    // reload() fetches the profile again from the server, so the name is not just cached.
    runTask(client().reload());
    EXPECT_EQ(client().currentUser()->displayName, name);
    runTask(client().signOut());
    EXPECT_EQ(runTask(client().signInWithEmailAndPassword(email_, kPassword)).displayName, name);
}

TEST_P(AuthContract, ChangedPasswordReplacesTheOldOne)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    // Reauthentication precedes the password change.
    runTask(client().reauthenticate(email_, kPassword));
    const QString newPassword = QStringLiteral("second-secret-2");
    runTask(client().updatePassword(newPassword));
    EXPECT_TRUE(client().isSignedIn());

    // The tokens of the answer are the session now, in memory and in the store.
    const auto updates = proxy_->seenEndingWith(QStringLiteral("accounts:update"));
    // Exactly one accounts:update request went out, and its body carried the new password.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(updates.first().body).object().value("password").toString(),
              newPassword);
    const QJsonObject answer = QJsonDocument::fromJson(updates.first().answer).object();
    ASSERT_FALSE(answer.value("refreshToken").toString().isEmpty());
    // The refresh token of the update's answer is the one persisted.
    EXPECT_EQ(storedToken(), answer.value("refreshToken").toString());
    // Clearing the log makes the lookup the only request reload() sends, so seen().first() below
    // is that lookup.
    proxy_->clear();
    runTask(client().reload());
    ASSERT_EQ(proxy_->seenEndingWith(QStringLiteral("accounts:lookup")).size(), 1);
    // The lookup uses the ID token from the update's answer, so the client adopted it.
    EXPECT_EQ(QJsonDocument::fromJson(proxy_->seen().first().body).object().value("idToken"),
              answer.value("idToken"));

    runTask(client().signOut());
    // The old password is refused after the change.
    EXPECT_EQ(code([&] { runTask(client().signInWithEmailAndPassword(email_, kPassword)); }),
              "wrong-password");
    EXPECT_EQ(runTask(client().signInWithEmailAndPassword(email_, newPassword)).email, email_);
}

TEST_P(AuthContract, ReauthenticationChecksThePassword)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    EXPECT_EQ(code([&] { runTask(client().reauthenticate(email_, QStringLiteral("not-it-1"))); }),
              "wrong-password");
    // A wrong password on reauthentication leaves the session in place.
    EXPECT_TRUE(client().isSignedIn());
}

TEST_P(AuthContract, DeletedAccountIsGoneAndSignedOut)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);
    runTask(client().deleteUser());
    EXPECT_FALSE(client().isSignedIn());
    // One change (signed in to signed out), the stored token removed, and the address unknown
    // afterwards.
    EXPECT_EQ(stateChanges.count(), 1);
    EXPECT_FALSE(storedToken());
    EXPECT_EQ(code([&] { runTask(client().signInWithEmailAndPassword(email_, kPassword)); }),
              "user-not-found");
}

TEST_P(AuthContract, TokenIsRefreshedNearExpiryAndTheNewOneWorks)
{
    runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    const QString first = *runTask(client().idToken());
    // At 54 minutes the cached token is still served and no /v1/token request is made.
    clock_.advance(54min);
    EXPECT_EQ(*runTask(client().idToken()), first);
    EXPECT_TRUE(proxy_->seenEndingWith(QStringLiteral("/v1/token")).isEmpty());

    // 54 + 2 = 56 minutes, four from the 60-minute expiry, so exactly one refresh goes out.
    clock_.advance(2min); // within five minutes of the hour's expiry
    const QString refreshed = *runTask(client().idToken());
    ASSERT_EQ(proxy_->seenEndingWith(QStringLiteral("/v1/token")).size(), 1);
    // The refreshed token is cached: a second call sends no further refresh.
    EXPECT_EQ(*runTask(client().idToken()), refreshed);
    EXPECT_EQ(proxy_->seenEndingWith(QStringLiteral("/v1/token")).size(), 1);

    proxy_->clear();
    runTask(client().reload());
    const auto lookups = proxy_->seenEndingWith(QStringLiteral("accounts:lookup"));
    ASSERT_EQ(lookups.size(), 1);
    // reload() sends the refreshed token, so the server accepted it.
    EXPECT_EQ(QJsonDocument::fromJson(lookups.first().body).object().value("idToken").toString(), refreshed);
    EXPECT_EQ(client().currentUser()->email, email_);
}

TEST_P(AuthContract, StateFollowsSignOutAndRestart)
{
    QSignalSpy stateChanges(&client(), &AuthClient::authStateChanged);
    const AuthUser user = runTask(client().createUserWithEmailAndPassword(email_, kPassword));
    // Creating the account signs in: the first change.
    EXPECT_EQ(stateChanges.count(), 1);
    ASSERT_TRUE(storedToken());

    restart();
    EXPECT_FALSE(client().isSignedIn());
    // restoreSession() reads the refresh token left in store_ and signs in again: the second
    // change.
    runTask(client().restoreSession());
    EXPECT_EQ(stateChanges.count(), 2);
    ASSERT_TRUE(client().isSignedIn());
    EXPECT_EQ(client().currentUser()->uid, user.uid);
    EXPECT_EQ(client().currentUser()->email, email_);
    runTask(client().reload()); // the restored session is accepted by the service

    runTask(client().signOut());
    EXPECT_EQ(stateChanges.count(), 3);
    EXPECT_FALSE(client().currentUser());
    EXPECT_FALSE(storedToken());
    // After sign-out idToken() answers nullopt rather than throwing.
    EXPECT_EQ(runTask(client().idToken()), std::nullopt);

    restart();
    runTask(client().restoreSession());
    // Even with nothing stored, restoring emits a change, so listeners learn the signed-out state.
    EXPECT_EQ(stateChanges.count(), 4); // the state is known now: signed out
    EXPECT_FALSE(client().isSignedIn());
}

TEST_P(AuthContract, GoogleCredentialSignsIn)
{
    // Signed as the sandbox's Google page signs: the sandbox takes nothing else, the emulator reads
    // the payload only.
    const QJsonObject claims{{"sub", "g-" + QUuid::createUuid().toString(QUuid::Id128)},
                             {"email", email_},
                             {"email_verified", true}};
    // The sandbox's own signer produces the Google ID token, which each server accepts as
    // described above.
    const QString idToken = QString::fromLatin1(sandbox::GoogleAuthorizationService::signIdToken(claims));
    const AuthUser user = runTask(client().signInWithGoogleCredential(idToken, QString()));
    EXPECT_EQ(user.email, email_);
    // A Google sign-in lists "google.com" among the providers.
    EXPECT_TRUE(user.providerIds.contains(QStringLiteral("google.com")));
    EXPECT_TRUE(client().isSignedIn());
}

INSTANTIATE_TEST_SUITE_P(Servers, AuthContract, ::testing::ValuesIn(kServers),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace velantis

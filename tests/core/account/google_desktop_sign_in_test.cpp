// The desktop Google sign-in on loopback without a browser: the test plays the browser's part
// against the attempt's server, the sandbox stands in for the identity service. (The same flow
// with a real browser is in tests/browser.)
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/account/google_desktop_sign_in.h"
#include "core/account/google_sign_in_pages.h"
#include "core/app/env_loader.h"
#include "features/auth/auth_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/url_launcher.h"
#include "support/helper_processes.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_env.h"
#include "support/started_task.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/google_authorization_service.h"
#include "ui/async_result.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Answers at once, or, while held, once answerHeld() is called (as a desktop opener that takes its
// time to say whether a browser started); failLater() reports a failure after the answer, as an
// opener counted as having started a browser may.
class RecordingLauncher final : public UrlLauncher {
public:
    // Records every address and its late-failure callback before answering, so tests can read the
    // last authorisation address and fire a failure after the answer; when held, the answer is an
    // unresolved AsyncResult parked in waiting until answerHeld resolves it.
    QCoro::Task<bool> openUrl(QUrl url, std::function<void()> failedLater) override
    {
        urls.append(url);
        laterFailures.append(std::move(failedLater));
        if (!held)
            co_return answer;
        const AsyncResult<bool> pending;
        waiting.append(pending);
        co_return co_await pending;
    }
    // Resolves every parked answer with the same value and empties the list, so a call with
    // nothing pending does nothing.
    void answerHeld(bool opened)
    {
        for (const AsyncResult<bool>& pending : std::exchange(waiting, {}))
            pending.resolve(opened);
    }
    // Runs and drops each recorded late-failure callback, skipping empty ones; because the list is
    // emptied first, calling it again with no new launch does nothing.
    void failLater()
    {
        for (const std::function<void()>& failed : std::exchange(laterFailures, {}))
            if (failed)
                failed();
    }
    QList<QUrl> urls;
    QList<std::function<void()>> laterFailures;
    // What openUrl returns when not held; false plays a desktop with no browser.
    bool answer = true;
    bool held = false;
    QList<AsyncResult<bool>> waiting;
};

// Stands in for the credit account's user setup: counts each call and returns whatever locked
// points to when it runs, so a test can set the account as locked before the sign-in completes.
QCoro::Task<bool> notLocked(int* calls, const bool* locked)
{
    ++*calls;
    co_return *locked;
}

// Members are public: the case tables below act through the fixture.
class GoogleSignInTest : public test::SandboxFixture {
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        // Points the sign-in at the sandbox's authorisation service instead of the real one.
        EnvLoader::instance().parseEnv("GOOGLE_AUTH_BASE_URL=" + sandbox->origin() + "\n");
        // The fixture's launcher replaces the desktop opener for every test; TearDown clears the
        // registration before the launcher is destroyed.
        UrlLauncher::setInstance(&launcher);
        // Port 0 lets the attempt's server take any free port; loopback() then learns it from the
        // redirect_uri in the launched address.
        GoogleDesktopSignIn::setPortForTest(0);
        AuthService::CreditAccount credits;
        // Through this lambda initCalls counts how often a sign-in got as far as setting up the
        // user, and locked decides what that setup reports.
        credits.initUser = [this] { return notLocked(&initCalls, &locked); };
        credits.getMembership = []() -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
        AuthService::setCreditAccountForTest(credits);
    }
    void TearDown() override
    {
        GoogleDesktopSignIn::resetForTest();
        UrlLauncher::setInstance(nullptr);
        AuthService::setCreditAccountForTest(std::nullopt);
    }

    // Needs at least one launched address, since last() on an empty list is not allowed; it always
    // reads the newest attempt's query.
    QUrlQuery attemptQuery() const { return QUrlQuery(launcher.urls.last()); }
    QString nonce() const { return attemptQuery().queryItemValue("nonce"); }
    QString loopback(const QString& pathAndQuery) const
    {
        const QUrl redirect(attemptQuery().queryItemValue("redirect_uri", QUrl::FullyDecoded));
        return QStringLiteral("http://127.0.0.1:%1").arg(redirect.port()) + pathAndQuery;
    }
    // Blocks on the request with a 10 s limit, so a server that never answers fails the test
    // instead of hanging it.
    HttpResponse get(const QString& pathAndQuery) const
    {
        return runTask(HttpClient::instance().get(QUrl(loopback(pathAndQuery)), {}, 10s));
    }
    // Sends the form the relay page would post, with an Origin header that is the loopback origin
    // with an empty path, as a browser showing that page would send.
    HttpResponse postForm(const QByteArray& body) const
    {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(loopback("/callback"));
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Origin", loopback("").toLatin1()}};
        request.body = body;
        request.timeout = 10s;
        return runTask(HttpClient::instance().send(request));
    }
    // A token made by the sandbox for its test account with the given nonce claim; the case table
    // passes an empty nonce to build its "no nonce claim" token.
    QString idToken(const QString& forNonce) const
    {
        return QString::fromLatin1(sandbox::GoogleAuthorizationService::idTokenFor(
            sandbox::GoogleTestAccount(), QStringLiteral("velantis-sandbox"), forNonce));
    }
    // Percent-encodes both values so characters such as + / = in a token survive form decoding; an
    // empty value still yields its key followed by "=" and nothing.
    static QByteArray form(const QString& id, const QString& access)
    {
        return "id_token=" + QUrl::toPercentEncoding(id) + "&access_token=" + QUrl::toPercentEncoding(access);
    }
    // Every page, relay or success, must be a 200 HTML answer with no CORS allow header and
    // exactly the expected bytes.
    static void expectPage(const HttpResponse& response, const QByteArray& page)
    {
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_TRUE(response.header("Access-Control-Allow-Origin").isEmpty());
        EXPECT_TRUE(response.body == page);
    }
    // An ended attempt no longer listens, and a connection the browser kept open gets no page.
    bool servesNothing() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, QUrl(loopback("/")).port());
        if (socket.waitForConnected(2000))
            return false;
        const HttpResponse response = get("/");
        return response.status != 200 && response.body.isEmpty();
    }
    // Keeps only lines of the default logging category, dropping its 9-character "default: "
    // prefix, which leaves what the application printed to the console.
    QStringList consoleLines() const
    {
        QStringList printed;
        for (const QString& line : log.lines()) {
            if (line.startsWith("default: "))
                printed.append(line.mid(9));
        }
        return printed;
    }
    // Returns the AppException message, or "no failure" when the task completes; any other
    // exception propagates and fails the test.
    template <class T> static QString failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const AppException& error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    }

    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    test::LogCapture log;
    RecordingLauncher launcher;
    int initCalls = 0;
    bool locked = false;
};

TEST_F(GoogleSignInTest, TheAuthorisationAddressCarriesTheAttemptsParameters)
{
    // The launch happens before the task is awaited, so the address is checked while the attempt
    // still waits for a callback.
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    ASSERT_EQ(launcher.urls.size(), 1);
    const QUrl url = launcher.urls.first();
    EXPECT_EQ(url.adjusted(QUrl::RemoveQuery).toString(), session.sandbox().origin() + "/o/oauth2/v2/auth");
    QStringList names;
    for (const auto& [name, value] : attemptQuery().queryItems())
        names.append(name);
    // The order of the query items is checked, not only their presence.
    EXPECT_EQ(names, QStringList({"client_id", "redirect_uri", "response_type", "scope", "nonce", "prompt"}));
    const QUrlQuery query = attemptQuery();
    EXPECT_EQ(query.queryItemValue("client_id"), GoogleDesktopSignIn::kSandboxClientId);
    EXPECT_TRUE(QRegularExpression("\\Ahttp://localhost:[1-9][0-9]*\\z")
                    .match(query.queryItemValue("redirect_uri", QUrl::FullyDecoded))
                    .hasMatch());
    EXPECT_EQ(query.queryItemValue("response_type", QUrl::FullyDecoded), "id_token token");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "email profile openid");
    EXPECT_EQ(query.queryItemValue("prompt"), "select_account");
    // The nonce must be at least 22 letters or digits with nothing else around them.
    EXPECT_TRUE(QRegularExpression("\\A[A-Za-z0-9]{22,}\\z").match(nonce()).hasMatch())
        << nonce().toStdString();
    // The encoded address must carry the space in response_type as %20, not as +.
    EXPECT_TRUE(url.toEncoded().contains("response_type=id_token%20token"));

    // Ending the attempt by hand fails the pending task with the closed-server message and leaves
    // no server behind for the next test.
    GoogleDesktopSignIn::endRunningAttempt();
    EXPECT_EQ(failureOf(std::move(signIn)), GoogleDesktopSignIn::kServerClosedMessage);
}

TEST_F(GoogleSignInTest, AuthorisationAddressNeedsAClientIdOutsideTheSandbox)
{
    // Per the table, an https origin with a client id is accepted with or without a trailing
    // slash, no client id is refused there, plain http and ftp are refused for those origins, and
    // the loopback http origin is accepted without a client id.
    const struct {
        const char* origin;
        const char* clientId;
        const char* expected; // the address before the query; "" when refused
    } cases[] = {
        {"https://accounts.google.com", "cid.apps", "https://accounts.google.com/o/oauth2/v2/auth"},
        {"https://accounts.google.com/", "cid.apps", "https://accounts.google.com/o/oauth2/v2/auth"},
        {"https://accounts.google.com", "", ""},
        {"http://accounts.example.com", "cid.apps", ""},
        {"ftp://127.0.0.1:21", "cid.apps", ""},
        {"http://127.0.0.1:4000", "", "http://127.0.0.1:4000/o/oauth2/v2/auth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        // The braced value gives client id, origin and a port; the redirect address and nonce are
        // passed separately.
        const QUrl url = GoogleDesktopSignIn::authorizationUrl({c.clientId, c.origin, 9298},
                                                               "http://localhost:9298", "n0nce");
        EXPECT_EQ(url.adjusted(QUrl::RemoveQuery).toString(), c.expected);
        if (!url.isEmpty()) {
            // An empty client id is only accepted at the loopback origin, where the sandbox client
            // id is filled in.
            EXPECT_EQ(QUrlQuery(url).queryItemValue("client_id"),
                      *c.clientId ? c.clientId : GoogleDesktopSignIn::kSandboxClientId);
            EXPECT_EQ(QUrlQuery(url).queryItemValue("redirect_uri", QUrl::FullyDecoded),
                      "http://localhost:9298");
        }
    }
}

TEST_F(GoogleSignInTest, OtherRequestsGetTheRelayPageAndAFormPostSignsIn)
{
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    // Any request other than the callback gets the relay page and starts no sign-in, so initCalls
    // stays 0.
    expectPage(get("/"), GoogleSignInPages::relayPage());
    expectPage(get("/favicon.ico"), GoogleSignInPages::relayPage());
    EXPECT_EQ(initCalls, 0);

    const QString id = idToken(nonce());
    // The +, / and = would be mangled in the form unless form() encodes them.
    const QString access = QStringLiteral("ya29.access+/=token");
    expectPage(postForm(form(id, access)), GoogleSignInPages::successPage());
    const AuthUser user = runTask(std::move(signIn));
    EXPECT_EQ(user.email, sandbox::GoogleTestAccount().email);
    EXPECT_TRUE(user.providerIds.contains("google.com"));
    EXPECT_EQ(initCalls, 1);
    // One successful callback ends the attempt's server.
    EXPECT_TRUE(servesNothing());
    for (const QString& line : log.lines()) {
        // The middle section of the JWT is its payload; neither it nor the access token may appear
        // in any log line.
        EXPECT_FALSE(line.contains(id.section('.', 1, 1))) << line.toStdString();
        EXPECT_FALSE(line.contains("ya29.access")) << line.toStdString();
    }
}

TEST_F(GoogleSignInTest, ACallbackByGetIsStillAccepted)
{
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    // The tokens travel in the query string, as a callback by GET.
    expectPage(get("/callback?" + QString::fromLatin1(form(idToken(nonce()), "ya29.token"))),
               GoogleSignInPages::successPage());
    EXPECT_EQ(runTask(std::move(signIn)).email, sandbox::GoogleTestAccount().email);
}

TEST_F(GoogleSignInTest, CallbacksWithoutTokensOfThisAttemptSignNobodyIn)
{
    const struct {
        const char* name;
        std::function<HttpResponse(GoogleSignInTest&)> send;
    } cases[] = {
        {"no tokens", [](GoogleSignInTest& t) { return t.get("/callback"); }},
        {"empty form", [](GoogleSignInTest& t) { return t.postForm({}); }},
        {"no access token", [](GoogleSignInTest& t) { return t.postForm(form(t.idToken(t.nonce()), {})); }},
        {"no ID token", [](GoogleSignInTest& t) { return t.postForm(form({}, "ya29.token")); }},
        {"another attempt's nonce",
         [](GoogleSignInTest& t) { return t.postForm(form(t.idToken("someOtherNonce123"), "ya29.token")); }},
        {"no nonce claim", [](GoogleSignInTest& t) { return t.postForm(form(t.idToken({}), "ya29.token")); }},
        {"not a JWT", [](GoogleSignInTest& t) { return t.postForm(form("not-a-token", "ya29.token")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the console check sees only this attempt's lines.
        log.clear();
        // A new attempt per case, since each failed callback ends the attempt before it, as
        // servesNothing checks.
        QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
        expectPage(c.send(*this), GoogleSignInPages::successPage());
        EXPECT_EQ(failureOf(std::move(signIn)), GoogleDesktopSignIn::kNoTokenMessage);
        EXPECT_FALSE(AuthService::currentUser().has_value());
        EXPECT_TRUE(consoleLines().contains("Google Sign-In error: Exception: " +
                                            GoogleDesktopSignIn::kNoTokenMessage));
        EXPECT_TRUE(servesNothing());
    }
    // None of the cases reached user setup.
    EXPECT_EQ(initCalls, 0);
}

TEST_F(GoogleSignInTest, ANewAttemptEndsTheAbandonedOneAndTakesItsPort)
{
    // Finds a free port by listening on 0 and closing again, so both attempts below are forced
    // onto the same fixed port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    GoogleDesktopSignIn::setPortForTest(port);

    QCoro::Task<AuthUser> abandoned = AuthService::signInWithGoogle();
    const QString firstNonce = nonce();
    // Started while the first attempt still holds the port; the check below shows the second got
    // that same port.
    QCoro::Task<AuthUser> second = AuthService::signInWithGoogle();
    ASSERT_EQ(launcher.urls.size(), 2);
    EXPECT_NE(nonce(), firstNonce);
    EXPECT_EQ(QUrl(attemptQuery().queryItemValue("redirect_uri", QUrl::FullyDecoded)).port(), port);

    // The abandoned attempt fails with the closed-server message and logs it, while a callback on
    // the shared port signs in through the second.
    EXPECT_EQ(failureOf(std::move(abandoned)), GoogleDesktopSignIn::kServerClosedMessage);
    EXPECT_TRUE(consoleLines().contains("Google Sign-In error: Exception: " +
                                        GoogleDesktopSignIn::kServerClosedMessage));
    expectPage(postForm(form(idToken(nonce()), "ya29.token")), GoogleSignInPages::successPage());
    EXPECT_EQ(runTask(std::move(second)).email, sandbox::GoogleTestAccount().email);
}

TEST_F(GoogleSignInTest, AnAttemptEndsByItselfAfterFiveMinutes)
{
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    // Just under five minutes on the virtual clock the server still answers; the extra millisecond
    // reaches the limit.
    clock.advance(5min - 1ms);
    expectPage(get("/"), GoogleSignInPages::relayPage());
    clock.advance(1ms);
    EXPECT_EQ(failureOf(std::move(signIn)), GoogleDesktopSignIn::kServerClosedMessage);
    EXPECT_TRUE(servesNothing());
}

TEST_F(GoogleSignInTest, FailuresBeforeTheBrowserOpensArePlainErrors)
{
    // Holds a port for the whole loop, so the "port taken" case always finds it busy.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char* name;
        std::function<void(GoogleSignInTest&)> arrange;
        QString message;
        int launches;
    } cases[] = {
        {"port taken",
         [&blocker](GoogleSignInTest&) { GoogleDesktopSignIn::setPortForTest(blocker.serverPort()); },
         GoogleDesktopSignIn::portBusyMessage(blocker.serverPort()), 0},
        {"no browser", [](GoogleSignInTest& t) { t.launcher.answer = false; },
         GoogleDesktopSignIn::kBrowserMessage, 1},
        {"not configured", [](GoogleSignInTest&) { EnvLoader::instance().resetForTest(); },
         GoogleDesktopSignIn::kNotConfiguredMessage, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipped when kGoogleClientId is non-empty.
        if (QByteArray(c.name) == "not configured" && *build::kGoogleClientId)
            continue; // a build with a real client id is always configured
        log.clear();
        launcher.urls.clear();
        c.arrange(*this);
        // A launch count of 0 means the failure came before the opener was asked.
        EXPECT_EQ(failureOf(AuthService::signInWithGoogle()), c.message);
        EXPECT_EQ(launcher.urls.size(), c.launches);
        if (c.launches) {
            EXPECT_TRUE(servesNothing());
        }
        // None of these failures may print the "Google Sign-In error" console line that failures
        // after the launch print elsewhere in this file.
        EXPECT_FALSE(consoleLines().join('\n').contains("Google Sign-In error"))
            << consoleLines().join('\n').toStdString();
        // Undoes what the arrange steps changed before the next case.
        GoogleDesktopSignIn::setPortForTest(0);
        launcher.answer = true;
    }
    // The busy message embeds the port number it was given.
    EXPECT_EQ(GoogleDesktopSignIn::portBusyMessage(9298),
              "Không thể khởi tạo server đăng nhập. Port 9298 đang bận.");
}

TEST_F(GoogleSignInTest, AnOpenerThatLaterReportsNoBrowserOrACancelEndsTheWaitingAttempt)
{
    // Holding the launcher keeps the attempt where the opener has not yet said whether a browser
    // started.
    launcher.held = true;
    QCoro::Task<AuthUser> refused = AuthService::signInWithGoogle();
    ASSERT_EQ(launcher.waiting.size(), 1);
    expectPage(get("/"), GoogleSignInPages::relayPage()); // served while the opener is asked
    launcher.answerHeld(false);
    EXPECT_EQ(failureOf(std::move(refused)), GoogleDesktopSignIn::kBrowserMessage);
    EXPECT_TRUE(servesNothing());

    QCoro::Task<AuthUser> cancelled = AuthService::signInWithGoogle();
    // Cancelling while the opener is still pending closes the server at once, and the later true
    // answer does not bring the attempt back.
    AuthService::cancelGoogleSignIn();
    EXPECT_TRUE(servesNothing());
    launcher.answerHeld(true);
    EXPECT_EQ(failureOf(std::move(cancelled)), GoogleDesktopSignIn::kServerClosedMessage);
    EXPECT_EQ(initCalls, 0);

    // Counted as opened, then reporting that no browser started: the waiting attempt ends too.
    launcher.held = false;
    launcher.failLater(); // an ended attempt's report changes nothing
    QCoro::Task<AuthUser> openedThenFailed = AuthService::signInWithGoogle();
    expectPage(get("/"), GoogleSignInPages::relayPage());
    // The page was counted as opened and already served; the late failure still ends the waiting
    // attempt with the browser message.
    launcher.failLater();
    EXPECT_EQ(failureOf(std::move(openedThenFailed)), GoogleDesktopSignIn::kBrowserMessage);
    EXPECT_TRUE(servesNothing());
    EXPECT_TRUE(consoleLines().contains("Google Sign-In error: Exception: Không thể mở trình duyệt."))
        << consoleLines().join('\n').toStdString();
    EXPECT_EQ(initCalls, 0);
}

// The desktop's own opener, where it starts but finds no browser to open the page with: it says so at
// once, or (trying each browser it knows) only after the wait has counted the page as opened.
TEST_F(GoogleSignInTest, ADesktopThatCannotStartABrowserEndsTheAttemptWithAMessage)
{
    // The temporary directory becomes the whole PATH, so the only xdg-open found is the script
    // written here.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString release = bin.filePath("release");
    // The first script fails at once with exit 3, the second loops until the release file exists
    // and then exits 4, which lets the test choose when the opener fails.
    const struct {
        const char* name;
        QByteArray body;
        bool afterTheWait;
    } cases[] = {
        {"at once", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
        {"after the wait", "while [ ! -e '" + release.toUtf8() + "' ]; do sleep 0.02; done\nexit 4\n", true},
    };
    const test::ScopedEnv path("PATH", bin.path().toLocal8Bit());
    // Removes the RecordingLauncher so the desktop's own opener runs the script.
    UrlLauncher::setInstance(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten per case; Truncate drops the previous case's script.
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\n" + c.body);
        opener.close();
        // Without the owner execute bit the script could not be run.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The test polls done() and reads failure() while Qt's event loop runs in qWaitFor.
        test::StartedTask<AuthUser> signIn(AuthService::signInWithGoogle());
        if (c.afterTheWait) {
            // The opener's wait runs from its start.
            ASSERT_TRUE(QTest::qWaitFor([&] { return test::runningHelper(opener.fileName()) != nullptr; },
                                        test::kWaitMs));
            // Six seconds of virtual time pass while the script is still looping; the attempt must
            // still be pending afterwards.
            clock.advance(6s);
            test::deliverPostedEvents();
            EXPECT_FALSE(signIn.done()) << "waits for the browser's page";
            // Creating the release file ends the script's loop, so it exits 4.
            QFile released(release);
            ASSERT_TRUE(released.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return signIn.done(); }, test::kWaitMs));
        // Failing at once and failing after the wait both end the attempt with the browser
        // message.
        EXPECT_EQ(signIn.failure(), GoogleDesktopSignIn::kBrowserMessage);
    }
    EXPECT_EQ(initCalls, 0);
}

TEST_F(GoogleSignInTest, ALockedGoogleAccountIsSignedOutAgain)
{
    // With locked set, the user setup reports a locked account after the tokens check out.
    locked = true;
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    // The answer page is not checked; the outcome is read from the task.
    postForm(form(idToken(nonce()), "ya29.token"));
    EXPECT_EQ(failureOf(std::move(signIn)), AuthService::kAccountLocked);
    EXPECT_FALSE(AuthService::currentUser().has_value());
    EXPECT_TRUE(consoleLines().contains("Google Sign-In error: Exception: ACCOUNT_LOCKED"));
}

} // namespace
} // namespace velantis

// The desktop Google sign-in end to end with a real headless Chromium: the sandbox's stand-in
// authorisation page redirects to the loopback relay page, whose script hands the tokens over, and
// the sign-in completes against the sandbox. The tab's session history (read through the browser's
// DevTools protocol) must not keep the tokens.
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

#include "core/account/credit_service.h"
#include "core/account/google_desktop_sign_in.h"
#include "core/app/env_loader.h"
#include "features/auth/auth_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/url_launcher.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/wait_bound.h"
#include "tools/sandbox/google_authorization_service.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

constexpr char kChromium[] = "/usr/bin/chromium";

// Opens each address in a fresh headless Chromium of its own process group, which stop() ends
// as a whole (also from the destructor), so that no browser process outlives the test.
class ChromiumLauncher final : public UrlLauncher {
public:
    explicit ChromiumLauncher(QString profileDir) : profileDir_(std::move(profileDir)) {}
    ~ChromiumLauncher() override { stop(); }

    QCoro::Task<bool> openUrl(QUrl url, std::function<void()>) override
    {
        urls.append(url);
        process_.setProgram(QString::fromLatin1(kChromium));
        const QUrl opened = rewrite ? rewrite(url) : url;
        process_.setArguments({"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                               "--no-first-run", "--disable-background-networking",
                               "--disable-component-update", "--disable-sync",
                               "--user-data-dir=" + profileDir_, "--remote-debugging-port=0",
                               opened.toString(QUrl::FullyEncoded)});
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.setChildProcessModifier([] { ::setsid(); });
        process_.start();
        co_return process_.waitForStarted(10000);
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(process_.processId());
        ::kill(-group, SIGTERM);
        if (!process_.waitForFinished(10000))
            ::kill(-group, SIGKILL);
        process_.waitForFinished(5000);
        // Helpers of the browser still in its group (the group id stays ours while they live).
        for (int i = 0; i < 50 && ::kill(-group, 0) == 0; ++i)
            QThread::msleep(100);
        if (::kill(-group, 0) == 0)
            ::kill(-group, SIGKILL);
    }

    QList<QUrl> urls;
    // Tests: the address actually opened instead of the one asked for.
    std::function<QUrl(const QUrl&)> rewrite;

private:
    QString profileDir_;
    QProcess process_;
};

// The session history (entry addresses) of the browser's first page, read through a fresh DevTools
// protocol connection; nullopt when the browser does not answer.
std::optional<QStringList> navigationHistory(const QString& profileDir)
{
    quint16 port = 0;
    for (int i = 0; i < 300 && port == 0; ++i) {
        QFile file(profileDir + "/DevToolsActivePort");
        if (file.open(QIODevice::ReadOnly))
            port = QString::fromLatin1(file.readLine()).trimmed().toUShort();
        if (port == 0)
            QTest::qWait(100);
    }
    if (port == 0)
        return std::nullopt;
    const QUrl list(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port));
    QString pageSocket;
    for (const QJsonValue& target : runTask(HttpClient::instance().get(list, {}, 5s)).json().array()) {
        if (target["type"].toString() == QLatin1String("page")) {
            pageSocket = target["webSocketDebuggerUrl"].toString();
            break;
        }
    }
    if (pageSocket.isEmpty())
        return std::nullopt;
    QWebSocket socket;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
    socket.open(QUrl(pageSocket));
    if (!connected.wait(10000))
        return std::nullopt;
    socket.sendTextMessage(R"({"id":1,"method":"Page.getNavigationHistory"})");
    if (received.isEmpty() && !received.wait(10000))
        return std::nullopt;
    const QJsonObject answer = QJsonDocument::fromJson(received.first().first().toString().toUtf8()).object();
    if (!answer.contains("result"))
        return std::nullopt;
    QStringList urls;
    for (const QJsonValue& entry : answer["result"]["entries"].toArray())
        urls.append(entry["url"].toString());
    return urls;
}

// Polls the history until `done` holds for it (at most the bound of a wait for a condition); the last
// one read.
QStringList historyWhen(const QString& profileDir, const std::function<bool(const QStringList&)>& done)
{
    QStringList last;
    const QDeadlineTimer deadline(test::kWaitMs);
    while (!deadline.hasExpired()) {
        if (const std::optional<QStringList> urls = navigationHistory(profileDir)) {
            last = *urls;
            if (done(last))
                break;
        }
        QTest::qWait(250);
    }
    return last;
}

class GoogleSignInBrowser : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QString::fromLatin1(kChromium)))
            GTEST_SKIP() << kChromium << " is not installed (scripts/bootstrap installs it)";
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        EnvLoader::instance().parseEnv("GOOGLE_AUTH_BASE_URL=" + sandbox->origin() + "\n");
        UrlLauncher::setInstance(&chromium);
        GoogleDesktopSignIn::setPortForTest(0);
        GoogleDesktopSignIn::setRequestObserverForTest(
            [this](const LocalHttpRequest& request) { requests.append(request); });
        // A browser that never comes back fails the test instead of hanging it.
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { GoogleDesktopSignIn::endRunningAttempt(); });
        limit.start(120s);
    }
    void TearDown() override
    {
        chromium.stop();
        GoogleDesktopSignIn::resetForTest();
        UrlLauncher::setInstance(nullptr);
        // The product's credit account started its listeners at the sign-in.
        CreditService::instance().resetForTest();
    }

    QList<LocalHttpRequest> requestsTo(const QString& path) const
    {
        QList<LocalHttpRequest> found;
        for (const LocalHttpRequest& request : requests) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }
    static bool holdsTokens(const QStringList& urls)
    {
        return urls.join(' ').contains("id_token") || urls.join(' ').contains("access_token");
    }

    QTemporaryDir profile;
    ChromiumLauncher chromium{profile.path()};
    QList<LocalHttpRequest> requests;
    QTimer limit;
};

TEST_F(GoogleSignInBrowser, HeadlessChromiumSignsInThroughTheRelayPage)
{
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    ASSERT_EQ(chromium.urls.size(), 1);
    const AuthUser user = runTask(std::move(signIn));

    const sandbox::GoogleTestAccount account;
    EXPECT_EQ(user.email, account.email);
    EXPECT_EQ(user.displayName, account.name);
    ASSERT_TRUE(AuthService::currentUser().has_value());

    const QUrlQuery asked(chromium.urls.first());
    const auto* pageService = session.sandbox().service<sandbox::GoogleAuthorizationService>();
    ASSERT_EQ(pageService->requests().size(), 1);
    EXPECT_EQ(pageService->requests().first().queryItemValue("nonce"), asked.queryItemValue("nonce"));

    // The relay page was fetched without the fragment; the tokens came as a same-origin form POST.
    const QString redirect = asked.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    ASSERT_FALSE(requestsTo("/").isEmpty());
    EXPECT_TRUE(requestsTo("/").first().url.query().isEmpty());
    const QList<LocalHttpRequest> callbacks = requestsTo("/callback");
    ASSERT_EQ(callbacks.size(), 1);
    EXPECT_EQ(callbacks.first().method, "POST");
    EXPECT_TRUE(callbacks.first().url.query().isEmpty());
    EXPECT_TRUE(callbacks.first().body.contains("id_token="));
    EXPECT_TRUE(callbacks.first().body.contains("access_token="));
    EXPECT_EQ(callbacks.first().header("Origin"), redirect.toLatin1());

    // Once the success page shows, no entry of the tab's history holds a token.
    const QStringList visited = historyWhen(profile.path(), [&redirect](const QStringList& urls) {
        return urls.contains(redirect + "/callback");
    });
    EXPECT_TRUE(visited.contains(redirect + "/callback")) << visited.join(' ').toStdString();
    EXPECT_FALSE(holdsTokens(visited)) << visited.join(' ').toStdString();
}

TEST_F(GoogleSignInBrowser, TheRelayPageClearsAnIncompleteFragmentAndStays)
{
    // The browser lands on the relay page with only an ID token in the fragment.
    chromium.rewrite = [](const QUrl& authorisation) {
        QUrl relay(QUrlQuery(authorisation).queryItemValue("redirect_uri", QUrl::FullyDecoded) + "/");
        relay.setFragment("id_token=only.this.token&token_type=Bearer");
        return relay;
    };
    QCoro::Task<AuthUser> signIn = AuthService::signInWithGoogle();
    ASSERT_EQ(chromium.urls.size(), 1);
    const QString redirect =
        QUrlQuery(chromium.urls.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded);

    const QStringList visited = historyWhen(
        profile.path(), [&redirect](const QStringList& urls) { return urls == QStringList{redirect + "/"}; });
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(), (redirect + "/").toStdString());
    EXPECT_TRUE(requestsTo("/callback").isEmpty());

    GoogleDesktopSignIn::endRunningAttempt();
    EXPECT_THROW(runTask(std::move(signIn)), AppException);
}

} // namespace
} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/local_http_server.h"

namespace velantis {

struct GoogleTokens {
    QString idToken;
    QString accessToken;
};

// One attempt of the desktop Google sign-in (OAuth 2.0 implicit flow with a loopback redirect):
// binds 127.0.0.1 on the sign-in port, opens the authorisation page in the system browser through
// UrlLauncher, answers every request with the relay page until "/callback" (GET query or same-origin
// form POST) brings the tokens, answers that one with the success page and stops serving. The
// tokens count only when both are present and the ID token's nonce claim is this attempt's nonce.
// When the launcher reports that no browser could be started, the attempt fails with kBrowserMessage,
// also where that report comes while the attempt already waits for its tokens.
//
// At most one attempt runs: starting one ends the running one, and an attempt ends by itself after
// kAttemptLimit on Clock::instance() or when endRunningAttempt() is called (the user cancels); an
// ended attempt fails with kServerClosedMessage. Failures are
// AppExceptions with the messages below; those after the browser was opened are also printed as
// "Google Sign-In error: " + the printed form. Answers carry no CORS header; tokens are never
// printed. UI thread only.
class GoogleDesktopSignIn final : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 9298;
    static constexpr std::chrono::minutes kAttemptLimit{5};
    static constexpr const char* kDefaultAuthorizationOrigin = "https://accounts.google.com";
    // The environment key naming the authorisation server's origin (the sandbox's in sandbox mode).
    static constexpr const char* kAuthorizationOriginKey = "GOOGLE_AUTH_BASE_URL";
    // The client id sent when no real one is built in and the authorisation server is the local
    // sandbox, which accepts any.
    static constexpr const char* kSandboxClientId = "velantis-sandbox";

    static const QString kNotConfiguredMessage;
    static const QString kBrowserMessage;
    static const QString kNoTokenMessage;
    static const QString kServerClosedMessage;
    // "Không thể khởi tạo server đăng nhập. Port <port> đang bận."
    static QString portBusyMessage(quint16 port);

    struct Settings {
        QString clientId;
        QString authorizationOrigin;
        quint16 port = kDefaultPort; // 0: any free port
    };
    // The build's client id, the environment's authorisation origin (Google's by default) and the
    // sign-in port.
    static Settings configuredSettings();

    // Runs one attempt to its tokens.
    static QCoro::Task<GoogleTokens> run(Settings settings);

    // The authorisation address of an attempt; an empty URL when the settings cannot make one (no
    // client id outside sandbox mode, or an origin that is neither https nor loopback http).
    static QUrl authorizationUrl(const Settings& settings, const QString& redirectUri, const QString& nonce);
    // The "nonce" claim of a JWT-shaped ID token; empty when it has none or is no such token.
    static QString nonceOf(const QString& idToken);

    // Ends the running attempt, if any, as a new attempt would.
    static void endRunningAttempt();

    // Tests: the sign-in port (0: any free port), a look at every request an attempt's server
    // receives, and back to the defaults (ending a running attempt).
    static void setPortForTest(quint16 port);
    static void setRequestObserverForTest(std::function<void(const LocalHttpRequest&)> observer);
    static void resetForTest();

signals:
    void finished();

private:
    explicit GoogleDesktopSignIn(QObject* parent);

    static QCoro::Task<LocalHttpResponse> serveRequest(QPointer<GoogleDesktopSignIn> attempt,
                                                       LocalHttpRequest request);
    static void retire(GoogleDesktopSignIn* attempt);

    LocalHttpResponse serve(const LocalHttpRequest& request);
    void finish(std::optional<GoogleTokens> tokens, QString error);

    LocalHttpServer server_;
    QString nonce_;
    bool done_ = false;
    std::optional<GoogleTokens> tokens_;
    QString error_;
    std::unique_ptr<ClockTimer> limit_;
};

} // namespace velantis

/*
 * Drives a desktop sign-in attempt from start to tokens. run() checks that the settings can form
 * an authorisation URL, ends any running attempt, and starts a loopback server whose requests go
 * through serveRequest() to serve(). It then opens the authorisation URL in the browser and waits
 * for finished. File-level state is shared by all attempts: the running attempt, the last retired
 * one, and the port and request observer that tests can change. Every ending (callback, time
 * limit, late browser failure, endRunningAttempt()) goes through finish(), which records the
 * outcome once, closes the server and queues finished. run() then retires the attempt and either
 * returns the tokens or throws the recorded error.
 */
#include "core/account/google_desktop_sign_in.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "core/account/google_sign_in_pages.h"
#include "core/app/env_loader.h"
#include "platform/app_exception.h"
#include "platform/ip_address.h"
#include "platform/url_launcher.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

constexpr int kNonceLength = 32; // 62^32: about 190 bits

// The attempt that endRunningAttempt() ends; retire() clears it only while it still points at the
// attempt being retired, so a newer attempt stays registered.
QPointer<GoogleDesktopSignIn> runningAttempt;
// The last attempt that ended, kept until the next one ends so that its last answers are written.
QPointer<GoogleDesktopSignIn> retiredAttempt;
// Read by configuredSettings(), so a port set by setPortForTest() applies to every later run()
// until resetForTest().
quint16 signInPort = GoogleDesktopSignIn::kDefaultPort;
std::function<void(const LocalHttpRequest&)> requestObserver;

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString randomNonce()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = int(sizeof(alphabet) - 1);
    QString nonce;
    nonce.reserve(kNonceLength);
    for (int i = 0; i < kNonceLength; ++i)
        nonce.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]));
    return nonce;
}

bool isLoopbackHttp(const QUrl& url)
{
    // Only plain http to localhost or a loopback IP counts as the sandbox; an https origin never
    // does, so it always needs a real client id.
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const IpAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// application/x-www-form-urlencoded: "+" is a blank, everything else percent-decoded.
QUrlQuery formFields(QByteArray body)
{
    // Turning '+' into %20 before QUrlQuery decodes keeps an encoded plus intact: the body
    // 'a=x+y%2Bz' becomes 'a=x%20y%2Bz', and a fully decoded read of a gives 'x y+z'.
    body.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(body));
}

LocalHttpResponse htmlPage(const QByteArray& page)
{
    return LocalHttpResponse::text(200, page, "text/html; charset=utf-8");
}

} // namespace

const QString GoogleDesktopSignIn::kNotConfiguredMessage =
    QStringLiteral("Đăng nhập Google chưa được cấu hình cho bản cài đặt này.");
const QString GoogleDesktopSignIn::kBrowserMessage = QStringLiteral("Không thể mở trình duyệt.");
const QString GoogleDesktopSignIn::kNoTokenMessage = QStringLiteral("Không nhận được token từ Google.");
const QString GoogleDesktopSignIn::kServerClosedMessage =
    QStringLiteral("Server đóng trước khi nhận được token.");

QString GoogleDesktopSignIn::portBusyMessage(quint16 port)
{
    return QStringLiteral("Không thể khởi tạo server đăng nhập. Port %1 đang bận.").arg(port);
}

GoogleDesktopSignIn::GoogleDesktopSignIn(QObject* parent) : QObject(parent), nonce_(randomNonce())
{
}

GoogleDesktopSignIn::Settings GoogleDesktopSignIn::configuredSettings()
{
    Settings settings;
    settings.clientId = QString::fromUtf8(build::kGoogleClientId).trimmed();
    settings.authorizationOrigin =
        EnvLoader::instance()[QString::fromLatin1(kAuthorizationOriginKey)].value_or(QString()).trimmed();
    if (settings.authorizationOrigin.isEmpty())
        settings.authorizationOrigin = QString::fromLatin1(kDefaultAuthorizationOrigin);
    settings.port = signInPort;
    return settings;
}

QUrl GoogleDesktopSignIn::authorizationUrl(const Settings& settings, const QString& redirectUri,
                                           const QString& nonce)
{
    QString origin = settings.authorizationOrigin;
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    QUrl url(origin + QStringLiteral("/o/oauth2/v2/auth"), QUrl::StrictMode);
    const bool sandbox = isLoopbackHttp(url);
    // An unparsable origin, one without a host, or any scheme other than https outside the sandbox
    // yields the empty URL that run() reports as not configured.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QLatin1String("https") && !sandbox))
        return {};
    QString clientId = settings.clientId;
    if (clientId.isEmpty()) {
        if (!sandbox)
            return {};
        clientId = QString::fromLatin1(kSandboxClientId);
    }
    const QList<QPair<QString, QString>> parameters{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("id_token token")},
        {QStringLiteral("scope"), QStringLiteral("email profile openid")},
        {QStringLiteral("nonce"), nonce},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    };
    QStringList encoded;
    // Each value is percent-encoded by hand, so the spaces in response_type and scope become %20
    // and the ':' and '/' of the redirect URI are encoded as well.
    for (const auto& [name, value] : parameters)
        encoded.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(encoded.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QString GoogleDesktopSignIn::nonceOf(const QString& idToken)
{
    // Only the middle, base64url part is decoded and read as JSON; a wrong part count, bad
    // encoding or a payload that is not an object gives an empty nonce.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded);
    return payload.object().value(QLatin1String("nonce")).toString();
}

QCoro::Task<GoogleTokens> GoogleDesktopSignIn::run(Settings settings)
{
    const QString redirectBase = QStringLiteral("http://localhost:");
    // The settings are checked with an empty nonce before any running attempt is ended, so a
    // misconfigured call throws and leaves that attempt untouched; with port 0 this check uses
    // ':0', while the real URL below uses the bound port.
    if (authorizationUrl(settings, redirectBase + QString::number(settings.port), QString()).isEmpty())
        throw AppException(kNotConfiguredMessage);
    // An abandoned attempt would otherwise keep the port until the end of its time limit.
    endRunningAttempt();

    // Parented to the application object so it outlives this coroutine's awaits; the guard in the
    // handler turns a deleted attempt into the 404 branch of serveRequest().
    auto* attempt = new GoogleDesktopSignIn(QCoreApplication::instance());
    runningAttempt = attempt;
    attempt->server_.setHandler([guard = QPointer<GoogleDesktopSignIn>(attempt)](LocalHttpRequest request) {
        return serveRequest(guard, std::move(request));
    });
    // On a failed listen the attempt is still retired, which deletes the previously retired one
    // and keeps this one in its place.
    if (!attempt->server_.listen(settings.port)) {
        attempt->done_ = true;
        retire(attempt);
        throw AppException(portBusyMessage(settings.port));
    }
    const QUrl url =
        authorizationUrl(settings, redirectBase + QString::number(attempt->server_.port()), attempt->nonce_);
    // The limit runs from here: the opener may take a few seconds to say whether a browser started.
    attempt->limit_ = Clock::instance().every(
        kAttemptLimit, attempt, [attempt] { attempt->finish(std::nullopt, kServerClosedMessage); });
    // The opener may report that it started no browser only after it was counted as having opened
    // the page: that ends the waiting attempt as well.
    std::function<void()> failedLater = [guard = QPointer<GoogleDesktopSignIn>(attempt)] {
        if (guard)
            guard->finish(std::nullopt, kBrowserMessage);
    };
    const bool opened = co_await UrlLauncher::instance().openUrl(url, std::move(failedLater));
    // Ended meanwhile (cancelled, or replaced by a new attempt): that ending decides below.
    if (!opened && !attempt->done_) {
        attempt->done_ = true;
        attempt->server_.close();
        retire(attempt);
        throw AppException(kBrowserMessage);
    }

    // The attempt belongs to the application object and is deleted only after it has been retired.
    if (!attempt->done_)
        co_await qCoro(attempt, &GoogleDesktopSignIn::finished);
    const std::optional<GoogleTokens> tokens = attempt->tokens_;
    const QString error = attempt->error_;
    retire(attempt);
    if (!tokens) {
        const AppException failure(error);
        printLine(QStringLiteral("Google Sign-In error: ") + failure.printed());
        throw failure;
    }
    co_return *tokens;
}

QCoro::Task<LocalHttpResponse> GoogleDesktopSignIn::serveRequest(QPointer<GoogleDesktopSignIn> attempt,
                                                                 LocalHttpRequest request)
{
    if (requestObserver)
        requestObserver(request);
    // An ended attempt serves nothing more (a late request on a connection still open).
    if (!attempt || attempt->done_)
        co_return LocalHttpResponse::text(404, QByteArray());
    co_return attempt->serve(request);
}

LocalHttpResponse GoogleDesktopSignIn::serve(const LocalHttpRequest& request)
{
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // The redirect URI has no path, so the browser first requests '/' with the tokens in the
    // fragment, which never reaches the server; the relay page's script reads the fragment and
    // posts to '/callback'. Every other path and method gets that same page.
    if (request.path != QLatin1String("/callback") || !(get || post))
        return htmlPage(GoogleSignInPages::relayPage());

    const QUrlQuery fields = post ? formFields(request.body) : request.query;
    GoogleTokens tokens{fields.queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded),
                        fields.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded)};
    const QString nonce = nonceOf(tokens.idToken);
    // Any GET or POST to /callback ends the attempt, with tokens or with kNoTokenMessage, and gets
    // the success page either way; because nonce_ always has 32 characters, a token without a
    // nonce claim never matches.
    if (tokens.idToken.isEmpty() || tokens.accessToken.isEmpty() || nonce.isEmpty() || nonce != nonce_)
        finish(std::nullopt, kNoTokenMessage);
    else
        finish(std::move(tokens), QString());
    return htmlPage(GoogleSignInPages::successPage());
}

void GoogleDesktopSignIn::finish(std::optional<GoogleTokens> tokens, QString error)
{
    // Only the first ending counts: a time limit, a late browser failure or endRunningAttempt()
    // arriving after the callback finds done_ set and changes nothing.
    if (done_)
        return;
    done_ = true;
    tokens_ = std::move(tokens);
    error_ = std::move(error);
    server_.close();
    // The waiting run() resumes on the next turn of the event loop, after the current answer.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

void GoogleDesktopSignIn::retire(GoogleDesktopSignIn* attempt)
{
    if (runningAttempt == attempt)
        runningAttempt = nullptr;
    attempt->limit_.reset();
    // The previously retired attempt is deleted only now, one attempt later, so answers it was
    // still writing can finish; retiring the same attempt twice keeps it alive.
    if (retiredAttempt && retiredAttempt != attempt)
        retiredAttempt->deleteLater();
    retiredAttempt = attempt;
}

void GoogleDesktopSignIn::endRunningAttempt()
{
    if (runningAttempt)
        runningAttempt->finish(std::nullopt, kServerClosedMessage);
}

void GoogleDesktopSignIn::setPortForTest(quint16 port)
{
    signInPort = port;
}

void GoogleDesktopSignIn::setRequestObserverForTest(std::function<void(const LocalHttpRequest&)> observer)
{
    requestObserver = std::move(observer);
}

void GoogleDesktopSignIn::resetForTest()
{
    // Ending the running attempt makes its run() resume and throw kServerClosedMessage.
    endRunningAttempt();
    signInPort = kDefaultPort;
    requestObserver = nullptr;
}

} // namespace velantis

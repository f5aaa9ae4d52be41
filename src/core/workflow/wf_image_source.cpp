/*
 * Decides which addresses may be fetched for a saved node's picture, fetches them, and decodes
 * Base64 text under the same size limit. allowedOrigins reads the image host's configured API
 * address on every call, so a change of that setting counts from the next check. fetch runs
 * mayFetch before the request and again, through the redirect callback, on every redirect target.
 * The time-out lives in a function-local static that only the test hooks change.
 */
#include "core/workflow/wf_image_source.h"

#include <QDebug>

#include "core/generation/cloudinary_service.h"
#include "platform/http_client.h"
#include "platform/ip_address.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

constexpr auto kDefaultTimeout = 30s;

std::chrono::milliseconds& timeout()
{
    static std::chrono::milliseconds value = kDefaultTimeout;
    return value;
}

void printFailure(const QString& why)
{
    qDebug().noquote() << QStringLiteral("Workflow load: download image failed: ") + why;
}

bool isLoopback(const QString& host)
{
    // Only the name localhost is matched as text; every other host is left to IpAddress.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return IpAddress(host).isLoopback();
}

int effectivePort(const QUrl& url)
{
    // An explicit port wins; otherwise https gets 443 and any other scheme 80. So an https address
    // without a port matches the same host written with port 443.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

// The origins pictures may come from, as the image host is configured now.
QList<QUrl> allowedOrigins()
{
    const QUrl api(CloudinaryService::apiBaseUrl());
    QList<QUrl> origins;
    // An invalid or host-less setting yields no origins, so every fetch is refused.
    if (!api.isValid() || api.host().isEmpty())
        return origins;
    const QString scheme = api.scheme().toLower();
    // Plain http counts only for a loopback host. An http setting that names another host, or any
    // other scheme, adds no origin.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(api.host())))
        origins.append(api);
    // The hosted API host serves files from a separate delivery host, which is added as a second
    // origin on the default https port.
    if (scheme == QLatin1String("https") &&
        api.host().compare(QLatin1String("api.cloudinary.com"), Qt::CaseInsensitive) == 0)
        origins.append(QUrl(QStringLiteral("https://res.cloudinary.com")));
    return origins;
}

} // namespace

bool WfImageSource::mayFetch(const QUrl& address)
{
    // An address carrying user info is refused even when its origin matches.
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QList<QUrl> origins = allowedOrigins();
    return std::any_of(origins.begin(), origins.end(),
                       [&address](const QUrl& origin) { return sameOrigin(origin, address); });
}

QCoro::Task<std::optional<QByteArray>> WfImageSource::fetch(QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!mayFetch(url)) {
        printFailure(QStringLiteral("address not on the image host (") + HttpClient::redact(url) +
                     QLatin1Char(')'));
        co_return std::nullopt;
    }
    HttpRequest request;
    request.url = url;
    request.timeout = timeout();
    request.maxResponseBytes = kMaxBytes;
    const QString host = url.host();
    // A redirect target must keep the original host as well as pass mayFetch. A move from the API
    // host to the delivery host is therefore refused, although both are allowed origins.
    request.redirectAllowed = [host](const QUrl& target) {
        return target.host().compare(host, Qt::CaseInsensitive) == 0 && mayFetch(target);
    };
    const HttpResponse response = co_await HttpClient::instance().send(std::move(request));
    if (response.error != HttpError::None) {
        printFailure(response.errorText);
        co_return std::nullopt;
    }
    // Any status other than 200, other 2xx codes included, is a failure, and so is a 200 with an
    // empty body.
    if (response.status != 200 || response.body.isEmpty()) {
        printFailure(QStringLiteral("status %1, %2 bytes (%3)")
                         .arg(response.status)
                         .arg(response.body.size())
                         .arg(HttpClient::redact(url)));
        co_return std::nullopt;
    }
    co_return response.body;
}

std::optional<QByteArray> WfImageSource::decodeBase64(const QString& text)
{
    // Four characters carry three bytes; padding and line ends aside, longer text decodes to more.
    const qint64 longestText = (kMaxBytes + 2) / 3 * 4;
    if (text.isEmpty() || text.size() > longestText)
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    // Text with characters beyond Latin-1 changes on the round trip and is refused.
    if (QString::fromLatin1(latin) != text)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // The decoded size is checked again because the text limit counts padding and line ends too.
    // An empty result is refused like a malformed one.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxBytes)
        return std::nullopt;
    return decoded.decoded;
}

void WfImageSource::setTimeoutForTest(std::chrono::milliseconds value)
{
    timeout() = value;
}

void WfImageSource::resetForTest()
{
    timeout() = kDefaultTimeout;
}

} // namespace velantis

/*
 * Serves the sandbox's sign-in page and its admin endpoint: handle() routes the admin path to
 * handleAdmin() and the authorise path to authorize(). authorize() checks the implicit-flow query
 * and redirects to the loopback redirect_uri with the tokens in the URL fragment. The ID token is
 * signed with one process-wide TokenSigner, the same one behind signIdToken() and verifyIdToken(),
 * so a token made by any instance verifies in every other. account_, set by setAccount() or the
 * admin call, decides whose token is issued; reset() restores the default account and clears the
 * recorded queries.
 */
#include "tools/sandbox/google_authorization_service.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include "tools/sandbox/random_text.h"
#include "tools/sandbox/token_signer.h"

namespace velantis::sandbox {
namespace {

constexpr auto kAdminAccountPath = QLatin1StringView("/__admin/googleauth/account");

bool isLoopbackHttp(const QUrl& url)
{
    if (url.scheme() != QLatin1String("http") || url.port() <= 0)
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

LocalHttpResponse refuse(const QString& reason)
{
    // The reason is HTML-escaped before it goes into the page.
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error 400"
                                        "</title></head><body><h1>400: invalid_request</h1><p>") +
                         reason.toHtmlEscaped() + QStringLiteral("</p></body></html>");
    return LocalHttpResponse::text(400, page.toUtf8(), "text/html; charset=utf-8");
}

// One key for every sandbox of the process, so that tests may sign tokens for any of them.
const TokenSigner& pageSigner()
{
    // Created on the first call and kept for the life of the process; reset() does not replace it.
    static const TokenSigner signer;
    return signer;
}

QString encoded(const QString& value)
{
    // Percent-encodes every character outside the unreserved set, so '&', '=' and '#' inside a
    // value cannot split the fragment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

bool GoogleAuthorizationService::matches(const LocalHttpRequest& request) const
{
    return request.path == QLatin1String(kAuthorizePath) || request.path == kAdminAccountPath;
}

QCoro::Task<LocalHttpResponse> GoogleAuthorizationService::handle(LocalHttpRequest request)
{
    if (request.path == kAdminAccountPath)
        co_return handleAdmin(request);
    co_return authorize(request);
}

void GoogleAuthorizationService::reset()
{
    account_ = GoogleTestAccount();
    requests_.clear();
}

QByteArray GoogleAuthorizationService::idTokenFor(const GoogleTestAccount& account, const QString& clientId,
                                                  const QString& nonce)
{
    // A token is valid for one hour from issue (exp = iat + 3600); picture is added only when the
    // account has one.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject claims{{"iss", "https://accounts.google.com"},
                       {"azp", clientId},
                       {"aud", clientId},
                       {"sub", account.sub},
                       {"email", account.email},
                       {"email_verified", account.emailVerified},
                       {"name", account.name},
                       {"nonce", nonce},
                       {"iat", now},
                       {"exp", now + 3600}};
    if (!account.picture.isEmpty())
        claims.insert("picture", account.picture);
    return signIdToken(claims);
}

QByteArray GoogleAuthorizationService::signIdToken(const QJsonObject& claims)
{
    return pageSigner().sign(claims);
}

std::optional<QJsonObject> GoogleAuthorizationService::verifyIdToken(const QByteArray& token)
{
    const std::optional<QJsonObject> claims = pageSigner().verify(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue expiry = claims->value("exp");
    // A token without exp passes this check; one whose exp equals the current second is already
    // expired.
    if (!expiry.isUndefined() && expiry.toInteger() <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return claims;
}

LocalHttpResponse GoogleAuthorizationService::authorize(const LocalHttpRequest& request)
{
    // The query is recorded before any check, so requests with the wrong method and refused
    // requests also appear in requests().
    requests_.append(request.query);
    if (request.method != "GET")
        return LocalHttpResponse::text(405, "Method Not Allowed");
    const auto value = [&request](const char* name) {
        return request.query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    const QString clientId = value("client_id");
    const QUrl redirect(value("redirect_uri"), QUrl::StrictMode);
    // response_type is space-separated and order-free: "token id_token" passes, "id_token" alone
    // does not.
    const QStringList responseType = value("response_type").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString nonce = value("nonce");
    if (clientId.isEmpty())
        return refuse(QStringLiteral("Missing required parameter: client_id"));
    // Like a registered desktop client, the page redirects only back to this machine.
    if (!redirect.isValid() || !isLoopbackHttp(redirect) || redirect.hasFragment())
        return refuse(QStringLiteral("redirect_uri must be a loopback http address with a port"));
    if (!responseType.contains(QLatin1String("id_token")) || !responseType.contains(QLatin1String("token")))
        return refuse(QStringLiteral("response_type must hold id_token and token"));
    if (nonce.isEmpty())
        return refuse(QStringLiteral("Missing required parameter: nonce"));

    QStringList fragment{
        QStringLiteral("access_token=") +
            encoded(QStringLiteral("ya29.sandbox.") + RandomText::alphanumeric(40)),
        QStringLiteral("token_type=Bearer"),
        QStringLiteral("expires_in=3599"),
        QStringLiteral("scope=") + encoded(value("scope")),
        QStringLiteral("id_token=") + QString::fromLatin1(idTokenFor(account_, clientId, nonce)),
        QStringLiteral("authuser=0"),
        QStringLiteral("prompt=none"),
    };
    const QString state = value("state");
    // state, when given, is put first and returned percent-encoded as it came.
    if (!state.isEmpty())
        fragment.prepend(QStringLiteral("state=") + encoded(state));
    QUrl target = redirect;
    target.setFragment(fragment.join(QLatin1Char('&')), QUrl::StrictMode);
    // The same encoded URL goes into the Location header and into the fallback link in the body.
    const QByteArray location = target.toEncoded();

    LocalHttpResponse response = LocalHttpResponse::text(
        302, "<!DOCTYPE html><html><body><a href=\"" + location + "\">Continue</a></body></html>",
        "text/html; charset=utf-8");
    response.headers.append({QByteArray("Location"), location});
    response.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return response;
}

LocalHttpResponse GoogleAuthorizationService::handleAdmin(const LocalHttpRequest& request)
{
    const QJsonObject body = request.json().object();
    // A method other than POST, or a body without sub, gets 400. The other fields may be missing
    // and become empty, except emailVerified, which defaults to true.
    if (request.method != "POST" || body.value("sub").toString().isEmpty())
        return LocalHttpResponse::json(400, QJsonDocument(QJsonObject{{"error", "sub is required"}}));
    GoogleTestAccount account;
    account.sub = body.value("sub").toString();
    account.email = body.value("email").toString();
    account.name = body.value("name").toString();
    account.picture = body.value("picture").toString();
    account.emailVerified = body.value("emailVerified").toBool(true);
    // The account is replaced whole, so fields left out of the body are cleared rather than kept.
    account_ = std::move(account);
    return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
}

} // namespace velantis::sandbox

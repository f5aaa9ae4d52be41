/*
 * A blocking HTTP client for tests: each call sends one request to the sandbox origin and waits on
 * a local event loop until the reply finishes, returning its status and body. Helpers wrap send
 * for identity-toolkit account operations, secure-token refresh, Firestore-style document paths
 * and the admin endpoint. A few free functions build typed field values in that document format
 * and read a document's fields. Every request goes through the one manager_ from the calling
 * thread.
 */
#include "sandbox_http.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace velantis::sandbox::test {

HttpResult SandboxHttp::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                             const QList<QPair<QByteArray, QByteArray>>& headers)
{
    // Bypasses any system proxy so that requests reach the local origin directly.
    manager_.setProxy(QNetworkProxy::NoProxy);
    // StrictMode expects the path to be encoded already, so callers encode their own query values,
    // as refresh does.
    QNetworkRequest request(QUrl(origin_ + pathAndQuery, QUrl::StrictMode));
    bool hasType = false;
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
        // The header name is compared without regard to case, so a caller's own content type
        // suppresses the JSON default.
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A non-empty body with no content type is sent as JSON; an empty body gets no type at all.
    if (!hasType && !body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = manager_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only a guard against a hung test; no answer at all shows as status 0.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    // The finished signal is connected before this check, so a reply that completes in the
    // meantime still ends the loop.
    if (!reply->isFinished())
        loop.exec();
    HttpResult result;
    // With no response, the status attribute is invalid and toInt gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // The body is read before deleteLater, which frees the reply on a later event-loop pass.
    reply->deleteLater();
    return result;
}

HttpResult SandboxHttp::accounts(const QString& operation, const QJsonObject& body)
{
    return send("POST",
                QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:%1?key=test-key").arg(operation),
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResult SandboxHttp::refresh(const QString& refreshToken)
{
    // The token is percent-encoded because the body is form-encoded.
    return send("POST", QStringLiteral("/securetoken.googleapis.com/v1/token?key=test-key"),
                "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken),
                {{"Content-Type", "application/x-www-form-urlencoded"}});
}

Session SandboxHttp::signUp(const QString& email, const QString& password)
{
    const QJsonObject answer =
        accounts("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).json();
    // Missing fields, as in an error answer, give empty strings in the Session.
    return {answer.value("localId").toString(), answer.value("idToken").toString(),
            answer.value("refreshToken").toString()};
}

Session SandboxHttp::signIn(const QString& email, const QString& password)
{
    const QJsonObject answer =
        accounts("signInWithPassword",
                 {{"email", email}, {"password", password}, {"returnSecureToken", true}})
            .json();
    return {answer.value("localId").toString(), answer.value("idToken").toString(),
            answer.value("refreshToken").toString()};
}

HttpResult SandboxHttp::documents(const QByteArray& method, const QString& pathAndQuery, const QString& token,
                                  const QJsonObject& body)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // GET and DELETE go out with no body, so send adds no content type.
    const QByteArray payload = method == "GET" || method == "DELETE"
                                   ? QByteArray()
                                   : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(method,
                QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents") + pathAndQuery,
                payload, headers);
}

HttpResult SandboxHttp::admin(const QString& command, const QJsonObject& body)
{
    return send("POST", QStringLiteral("/__admin/") + command,
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QJsonObject integerValue(qint64 value)
{
    // The number goes out as a decimal string: 42 becomes {"integerValue":"42"}.
    return {{"integerValue", QString::number(value)}};
}

QJsonObject stringValue(const QString& value)
{
    return {{"stringValue", value}};
}

QJsonObject timestampValue(const QString& value)
{
    return {{"timestampValue", value}};
}

QJsonObject fieldsOf(const HttpResult& document)
{
    // Gives an empty object when the answer has no fields.
    return document.json().value("fields").toObject();
}

} // namespace velantis::sandbox::test

#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

namespace velantis::sandbox::test {

struct HttpResult {
    int status = 0;
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QString errorMessage() const { return json().value("error").toObject().value("message").toString(); }
    QString errorStatus() const { return json().value("error").toObject().value("status").toString(); }
};

// A signed-in account as the identity endpoints answered it.
struct Session {
    QString uid;
    QString idToken;
    QString refreshToken;
};

// Plain HTTP calls to a sandbox at `origin`, waiting in a local event loop (the sandbox may live in
// the same thread). Helpers speak the identity and document wire formats so tests read like a client.
class SandboxHttp {
public:
    explicit SandboxHttp(QString origin) : origin_(std::move(origin)) {}

    HttpResult send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {});

    // POST …/accounts:<operation>?key=test-key with a JSON body.
    HttpResult accounts(const QString& operation, const QJsonObject& body);
    // The secure-token endpoint with a form body.
    HttpResult refresh(const QString& refreshToken);
    Session signUp(const QString& email, const QString& password);
    Session signIn(const QString& email, const QString& password);

    // A document call below ".../documents" ("/users/u1?updateMask.fieldPaths=a", ":runQuery"),
    // with "Authorization: Bearer <token>" unless the token is empty.
    HttpResult documents(const QByteArray& method, const QString& pathAndQuery, const QString& token,
                         const QJsonObject& body = {});
    HttpResult admin(const QString& command, const QJsonObject& body);

private:
    QString origin_;
    QNetworkAccessManager manager_;
};

// A typed value helper for readable document bodies.
QJsonObject integerValue(qint64 value);
QJsonObject stringValue(const QString& value);
QJsonObject timestampValue(const QString& value);
QJsonObject fieldsOf(const HttpResult& document);

} // namespace velantis::sandbox::test

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// The Google account the stand-in authorisation page signs in.
struct GoogleTestAccount {
    QString sub = QStringLiteral("sandbox-google-0001");
    QString email = QStringLiteral("google.tester@example.org");
    QString name = QStringLiteral("Google Tester");
    QString picture;
    bool emailVerified = true;
};

// Service "googleauth": a stand-in for Google's authorisation page of the OAuth 2.0 implicit flow.
// GET /o/oauth2/v2/auth with client_id (any non-empty value), a loopback http redirect_uri,
// response_type holding "id_token" and "token", and a nonce answers 302 to
// redirect_uri#access_token=…&token_type=Bearer&expires_in=3599&scope=…&id_token=… for the local
// test account, without asking anything. The ID token is a JWT signed (HS256) with a key of this
// process that never leaves it, carrying the request's nonce, the account's sub, email,
// email_verified, name and picture, aud = client_id; the identity service takes in
// accounts:signInWithIdp only tokens that verifyIdToken() accepts. A request it cannot serve answers 400
// with a short HTML page naming the fault. Point GOOGLE_AUTH_BASE_URL at the sandbox's origin.
// Admin: POST /__admin/googleauth/account {"sub","email","name","picture","emailVerified"}.
class GoogleAuthorizationService final : public SandboxService {
public:
    static constexpr const char* kAuthorizePath = "/o/oauth2/v2/auth";

    QString name() const override { return QStringLiteral("googleauth"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    void reset() override;

    void setAccount(GoogleTestAccount account) { account_ = std::move(account); }
    const GoogleTestAccount& account() const { return account_; }
    // The query of every authorisation request served or refused, in arrival order.
    const QList<QUrlQuery>& requests() const { return requests_; }

    // The ID token the page issues for `account`.
    static QByteArray idTokenFor(const GoogleTestAccount& account, const QString& clientId,
                                 const QString& nonce);
    // Signs any claims as the page signs its tokens.
    static QByteArray signIdToken(const QJsonObject& claims);
    // The claims of a token signed with the page's key whose exp, when it has one, has not passed;
    // none for anything else (alg "none", another key, a changed payload, expired).
    static std::optional<QJsonObject> verifyIdToken(const QByteArray& token);

private:
    LocalHttpResponse authorize(const LocalHttpRequest& request);
    LocalHttpResponse handleAdmin(const LocalHttpRequest& request);

    GoogleTestAccount account_;
    QList<QUrlQuery> requests_;
};

} // namespace velantis::sandbox

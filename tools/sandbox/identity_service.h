#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <optional>

#include "tools/sandbox/sandbox_service.h"
#include "tools/sandbox/token_signer.h"
#include "tools/sandbox/user_account.h"

namespace velantis::sandbox {

// What the sandbox's documents and other services learn from a valid ID token.
struct IdTokenClaims {
    QString uid;
    QString signInProvider;
    qint64 issuedAt = 0; // seconds since the epoch
    qint64 expiresAt = 0;
    qint64 authTime = 0;
};

// Service "auth": the identity-toolkit subset (accounts:signUp, signInWithPassword, signInWithIdp,
// lookup, update, delete, sendOobCode) and the secure-token refresh endpoint, in the hosted
// service's wire format and error strings. Sign-in errors are those of the official emulator in its
// default configuration (EMAIL_NOT_FOUND / INVALID_PASSWORD). Any API key is accepted; none gives
// 403. ID tokens are HS256 JWTs signed with a secret of this instance; refresh tokens are kept only
// as SHA-256 digests; a password change revokes older refresh tokens and needs a sign-in no older
// than the recent-login window. An account keeps at most kMaxRefreshTokensPerUser refresh tokens, and
// revoked ones or those of deleted accounts are not saved. Admin calls (also under POST /__admin/auth/…)
// manage accounts and the token lifetime.
class IdentityService final : public SandboxService {
public:
    static constexpr int kDefaultTokenLifetimeSec = 3600;
    static constexpr int kDefaultRecentLoginWindowSec = 300;
    // Sessions (refresh tokens) kept per account; a sign-in beyond them drops the oldest.
    static constexpr int kMaxRefreshTokensPerUser = 20;

    IdentityService();

    QString name() const override { return QStringLiteral("auth"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override;

    // Admin. createUser answers the new uid, or an empty text with `error` set to the service's
    // error string (EMAIL_EXISTS, INVALID_EMAIL, WEAK_PASSWORD : …).
    QString createUser(const QString& email, const QString& password, const QString& displayName = {},
                       QString* error = nullptr);
    bool setUserDisabled(const QString& uid, bool disabled);
    std::optional<UserAccount> user(const QString& uid) const;
    QString uidForEmail(const QString& email) const;
    // Lifetime of the ID tokens issued from now on; zero or negative issues already expired tokens
    // (expiresIn then says "0").
    void setTokenLifetime(int seconds);
    int tokenLifetime() const { return tokenLifetimeSec_; }
    // How old a sign-in may be for a password change or an account deletion.
    void setRecentLoginWindow(int seconds);
    // A fresh ID token for an existing account, as if it had just signed in with its password.
    QByteArray issueIdToken(const QString& uid);

    // An ID token signed by this instance whose exp has not passed. Revocation is not checked,
    // as the hosted document database does not check it either.
    std::optional<IdTokenClaims> verifyIdToken(const QByteArray& token) const;

private:
    struct RefreshRecord {
        QString uid;
        QString signInProvider;
        qint64 authTime = 0;
        int tokenGeneration = 0;
        quint64 sequence = 0; // order of issue
    };
    struct Resolved {
        UserAccount* account = nullptr;
        IdTokenClaims claims;
        QString error;
    };

    LocalHttpResponse handleAccounts(const QString& operation, const QJsonObject& body);
    LocalHttpResponse handleToken(const LocalHttpRequest& request);
    LocalHttpResponse handleAdmin(const LocalHttpRequest& request);

    LocalHttpResponse signUp(const QJsonObject& body);
    LocalHttpResponse signInWithPassword(const QJsonObject& body);
    LocalHttpResponse signInWithIdp(const QJsonObject& body);
    LocalHttpResponse lookup(const QJsonObject& body);
    LocalHttpResponse update(const QJsonObject& body);
    LocalHttpResponse deleteAccount(const QJsonObject& body);
    LocalHttpResponse sendOobCode(const QJsonObject& body);

    Resolved resolve(const QJsonValue& idToken);
    QString validateNewAccount(const QString& email, const QString& password) const;
    UserAccount* findByEmail(const QString& email);
    UserAccount* findByProvider(const QString& providerId, const QString& rawId);
    UserAccount& addAccount(UserAccount account);
    // {idToken, refreshToken, expiresIn} for a sign-in that happened at authTime.
    QJsonObject issueSession(const UserAccount& account, const QString& signInProvider, qint64 authTime);
    QByteArray signIdToken(const UserAccount& account, const QString& signInProvider, qint64 authTime) const;
    QJsonObject userInfo(const UserAccount& account) const;
    QJsonArray providerUserInfo(const UserAccount& account) const;

    TokenSigner signer_;
    std::map<QString, UserAccount> accounts_;
    // Whether a refresh record can still give a session: its account exists in the same token
    // generation. Dead records are not saved.
    bool isLive(const RefreshRecord& record) const;
    void dropOldestSessions(const QString& uid);

    QHash<QByteArray, RefreshRecord> refreshTokens_; // key: hex SHA-256 of the token
    quint64 refreshSequence_ = 0;
    int tokenLifetimeSec_ = kDefaultTokenLifetimeSec;
    int recentLoginWindowSec_ = kDefaultRecentLoginWindowSec;
};

} // namespace velantis::sandbox

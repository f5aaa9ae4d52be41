#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/auth_exception.h"
#include "platform/auth_user.h"

namespace velantis {

class AuthRefreshOutcome;

// Our client of the identity-toolkit REST service: the one holder of the signed-in user for the
// whole program. Every failure is an AuthException carrying a client error code; "no-current-user"
// when an operation needs a signed-in user and there is none. The ID token stays in memory and is
// refreshed when it is within five minutes of expiry (one refresh at a time, shared by all callers);
// the refresh token is kept only in SecretStore, so that restoreSession() finds the user again on
// the next run (no secret store: the session ends with the process). authStateChanged() follows
// every sign-in state change, and once at the end of restoreSession(); a new listener reads
// currentUser() first. The API key goes only in the X-Goog-Api-Key header. Tokens, passwords and
// the key are never logged. UI thread only.
class AuthClient final : public QObject {
    Q_OBJECT
public:
    static AuthClient& instance();

    struct Config {
        QString apiKey;
        // "127.0.0.1:9099" for a local emulator over http, empty for the hosted service. A host that is
        // not a loopback address is refused: every call then fails with "internal-error".
        QString emulatorHost;
        std::chrono::milliseconds timeout{30000};
    };
    // The build's API key and the FIREBASE_AUTH_EMULATOR_HOST environment variable.
    static Config defaultConfig();
    // Takes effect for the next call; the signed-in state is left as it is.
    void configure(Config config);

    std::optional<AuthUser> currentUser() const;
    bool isSignedIn() const;

    QCoro::Task<AuthUser> signInWithEmailAndPassword(QString email, QString password);
    // Creates the account and signs it in.
    QCoro::Task<AuthUser> createUserWithEmailAndPassword(QString email, QString password);
    // Either token may be empty, not both.
    QCoro::Task<AuthUser> signInWithGoogleCredential(QString idToken, QString accessToken);
    QCoro::Task<void> updateDisplayName(QString name);
    QCoro::Task<void> reload();
    QCoro::Task<void> sendPasswordResetEmail(QString email);
    // Always ends signed out locally; a stored session that cannot be removed is only logged.
    QCoro::Task<void> signOut();
    // Fails with "user-mismatch" when the credential belongs to another account.
    QCoro::Task<void> reauthenticate(QString email, QString password);
    QCoro::Task<void> updatePassword(QString newPassword);
    QCoro::Task<void> sendEmailVerification();
    // Deletes the account, then signs out.
    QCoro::Task<void> deleteUser();
    // nullopt when signed out. A refresh that the service refuses for good (account deleted or
    // disabled, session revoked) signs out before the error is thrown.
    QCoro::Task<std::optional<QString>> idToken();
    // A token other than `rejected`, which a data service has just refused: the kept one when it
    // already differs (another caller refreshed it), else a refresh forced now, shared with one in
    // flight. nullopt when signed out; fails as idToken() does.
    QCoro::Task<std::optional<QString>> idTokenReplacing(QString rejected);
    // At start: the stored session, if any, becomes the signed-in user; otherwise signed out. A
    // stored session that the service refuses is removed; one that cannot be checked (no network)
    // is kept for the next run.
    QCoro::Task<void> restoreSession();

    // Forgets the session in memory (the secret store is left alone) and goes back to defaultConfig().
    void resetForTest();

signals:
    void authStateChanged();
    // The signed-in user's profile changed (a new display name, a reload) while the sign-in state
    // stayed as it was.
    void userChanged();

private:
    struct Session {
        AuthUser user;
        QString idToken;
        QString refreshToken;
        QDateTime idTokenExpiry; // local clock
    };
    struct Tokens {
        QString idToken;
        QString refreshToken;
        QDateTime expiry;
    };

    explicit AuthClient(QObject* parent = nullptr);

    QCoro::Task<QJsonObject> post(QUrl url, QJsonObject body);
    QCoro::Task<QJsonObject> callAccounts(QString operation, QJsonObject body);
    // A call made with the session of `epoch`: an answer saying the service no longer accepts that
    // session signs out before the error goes on.
    QCoro::Task<QJsonObject> callForSession(QString operation, QJsonObject body, quint64 epoch);
    // callForSession with a fresh ID token of the current session in `body`; fails when the client
    // goes or the session changes before the answer.
    QCoro::Task<QJsonObject> callWithIdToken(QString operation, QJsonObject body);
    QCoro::Task<Tokens> requestRefresh(QString refreshToken);
    QCoro::Task<AuthUser> lookup(QString idToken);
    QCoro::Task<AuthUser> completeSignIn(QJsonObject answer);
    QCoro::Task<QString> freshIdToken();
    QCoro::Task<QString> refreshShared();
    // Makes the secret store hold the current refresh token, or nothing when signed out.
    QCoro::Task<void> persistRefreshToken();

    void beginSession(Session session);
    void clearSession();
    void replaceTokens(const Tokens& tokens);
    Tokens tokensFrom(const QJsonObject& answer, bool snakeCase) const;
    QUrl accountsUrl(const QString& operation) const;
    QUrl tokenUrl() const;
    QString secretKey() const;

    Config config_;
    QString emulatorHostPort_; // normalised loopback "host:port"; empty for the hosted service
    bool emulatorRefused_ = false;
    std::optional<Session> session_;
    // Changes whenever the signed-in session is replaced or ended, so that an answer for an earlier
    // session is dropped.
    quint64 epoch_ = 0;
    // Changes whenever the refresh token that belongs in the secret store changes.
    quint64 storedVersion_ = 0;
    std::shared_ptr<AuthRefreshOutcome> refresh_;
};

} // namespace velantis

/*
 * Signs users in and out against the hosted identity service, or against a local emulator on a
 * loopback address, and keeps the session: user, ID token, its expiry and refresh token. Every
 * request goes through post, which adds the API key and turns an error answer into an
 * AuthException. epoch_ changes whenever a session begins or ends, so a coroutine can tell after
 * an await whether its session is gone. storedVersion_ changes whenever the refresh token to keep
 * changes, and persistRefreshToken writes until the store holds the latest one. One ID token
 * refresh runs at a time; other callers wait on its outcome.
 */
#include "platform/auth_client.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <exception>

#include "platform/auth_error_codes.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/ip_address.h"
#include "platform/secret_store.h"
#include "velantis/build_settings.h"

namespace velantis {

// Callers that ask for the ID token while a refresh runs wait here for its outcome.
class AuthRefreshOutcome final : public QObject {
    Q_OBJECT
public:
    // Both are set before finished is emitted: the new ID token on success, otherwise the failure
    // that waiters rethrow.
    QString idToken;
    std::exception_ptr error;

signals:
    void finished();
};

namespace {

// File-local: another file may declare the same category.
Q_LOGGING_CATEGORY(lcAuth, "velantis.auth")

constexpr auto kRefreshMargin = std::chrono::minutes(5);
// Used when an answer's expiry is missing, zero or negative.
constexpr qint64 kDefaultExpirySeconds = 3600;

AuthException clientGone()
{
    return AuthException(QStringLiteral("internal-error"),
                         QStringLiteral("The authentication client was shut down."));
}

AuthException noCurrentUser()
{
    return AuthException(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
}

AuthException sessionChanged()
{
    return AuthException(QStringLiteral("no-current-user"),
                         QStringLiteral("The signed-in user changed while the request ran."));
}

AuthException unreadableAnswer()
{
    return AuthException(QStringLiteral("internal-error"),
                         QStringLiteral("The authentication service gave an unreadable answer."));
}

// Codes after which the service will not accept this session again: sign out locally.
bool endsSession(const QString& code)
{
    // Only these end the session; other failures, such as a network error, leave it in place.
    return code == QLatin1String("user-token-expired") || code == QLatin1String("user-disabled") ||
           code == QLatin1String("invalid-user-token");
}

// "host:port" of a loopback emulator, with "localhost" spelled as 127.0.0.1; empty when refused.
QString loopbackHostPort(const QString& emulatorHost)
{
    const QUrl url(QStringLiteral("http://") + emulatorHost, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || url.port() <= 0)
        return {};
    QString host = url.host();
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    const IpAddress address(host);
    if (address.isNull() || !address.isLoopback())
        return {};
    // QUrl gives an IPv6 host without brackets; they are put back so the port can follow.
    const QString shown = address.isIPv6() ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(url.port());
}

qint64 int64Of(const QJsonValue& value)
{
    // The service sends some numbers as strings: "3600" and 3600 both give 3600, and anything
    // unreadable gives 0.
    return value.isString() ? value.toString().toLongLong() : static_cast<qint64>(value.toDouble());
}

// The account of a lookup answer. An answer without one is unreadable rather than a sign that the
// account is gone (the service says that with USER_NOT_FOUND), so a stored session survives it.
AuthUser userFromLookup(const QJsonObject& answer)
{
    const QJsonArray users = answer.value(QLatin1String("users")).toArray();
    const QJsonObject record = users.isEmpty() ? QJsonObject() : users.first().toObject();
    if (record.value(QLatin1String("localId")).toString().isEmpty())
        throw unreadableAnswer();
    AuthUser user;
    user.uid = record.value(QLatin1String("localId")).toString();
    user.email = record.value(QLatin1String("email")).toString();
    user.displayName = record.value(QLatin1String("displayName")).toString();
    user.photoUrl = record.value(QLatin1String("photoUrl")).toString();
    user.emailVerified = record.value(QLatin1String("emailVerified")).toBool();
    // Each provider id is kept once, in the order first seen.
    for (const QJsonValue& provider : record.value(QLatin1String("providerUserInfo")).toArray()) {
        const QString id = provider.toObject().value(QLatin1String("providerId")).toString();
        if (!id.isEmpty() && !user.providerIds.contains(id))
            user.providerIds.append(id);
    }
    const QJsonValue createdAt = record.value(QLatin1String("createdAt"));
    // createdAt is in milliseconds since the epoch; a missing or non-positive value leaves
    // creationTime as AuthUser makes it.
    if (!createdAt.isUndefined() && int64Of(createdAt) > 0)
        user.creationTime = QDateTime::fromMSecsSinceEpoch(int64Of(createdAt), Qt::UTC);
    return user;
}

} // namespace

AuthClient::AuthClient(QObject* parent) : QObject(parent)
{
    configure(defaultConfig());
}

AuthClient& AuthClient::instance()
{
    static AuthClient client;
    return client;
}

AuthClient::Config AuthClient::defaultConfig()
{
    Config config;
    config.apiKey = QString::fromUtf8(build::kFirebaseApiKey);
    // An empty variable means the hosted service is used.
    config.emulatorHost = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed();
    return config;
}

void AuthClient::configure(Config config)
{
    config_ = std::move(config);
    emulatorHostPort_.clear();
    emulatorRefused_ = false;
    // Without an emulator host, requests go to the hosted service over https.
    if (config_.emulatorHost.isEmpty())
        return;
    emulatorHostPort_ = loopbackHostPort(config_.emulatorHost);
    // A refused host is not replaced by the hosted service: every post fails instead, so requests
    // meant for the emulator never reach the hosted accounts.
    if (emulatorHostPort_.isEmpty()) {
        // Plain http to another machine would carry passwords and tokens in clear.
        emulatorRefused_ = true;
        qCWarning(lcAuth) << "emulator host refused: it must be a loopback address with a port";
        return;
    }
    // The emulator speaks plain http, so HttpClient is told to allow it for loopback addresses.
    HttpClient::instance().setAllowLoopbackHttp(true);
    qCInfo(lcAuth) << "using the local authentication emulator at" << emulatorHostPort_;
}

std::optional<AuthUser> AuthClient::currentUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

bool AuthClient::isSignedIn() const
{
    return session_.has_value();
}

QUrl AuthClient::accountsUrl(const QString& operation) const
{
    if (emulatorHostPort_.isEmpty())
        return QUrl(QStringLiteral("https://identitytoolkit.googleapis.com/v1/accounts:") + operation);
    return QUrl(QStringLiteral("http://") + emulatorHostPort_ +
                QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:") + operation);
}

QUrl AuthClient::tokenUrl() const
{
    if (emulatorHostPort_.isEmpty())
        return QUrl(QStringLiteral("https://securetoken.googleapis.com/v1/token"));
    return QUrl(QStringLiteral("http://") + emulatorHostPort_ +
                QStringLiteral("/securetoken.googleapis.com/v1/token"));
}

QString AuthClient::secretKey() const
{
    // Sessions of a local emulator and of the hosted service never stand in for each other.
    if (emulatorHostPort_.isEmpty())
        return QStringLiteral("auth/refresh-token");
    return QStringLiteral("auth/refresh-token@") + emulatorHostPort_;
}

QCoro::Task<QJsonObject> AuthClient::post(QUrl url, QJsonObject body)
{
    if (emulatorRefused_)
        throw AuthException(QStringLiteral("internal-error"),
                            QStringLiteral("The authentication emulator host must be a loopback address."));
    HttpHeaders headers;
    if (!config_.apiKey.isEmpty())
        headers.append({QByteArrayLiteral("X-Goog-Api-Key"), config_.apiKey.toUtf8()});
    // Used only in log lines: the last path segment, such as "accounts:signUp" or "token".
    const QString operation = url.path().section(QLatin1Char('/'), -1);
    // The client may be destroyed during the await; self turns null then and is checked before any
    // member is read.
    QPointer<AuthClient> self(this);
    const QJsonDocument document(body);
    const HttpResponse response =
        co_await HttpClient::instance().postJson(url, document, headers, config_.timeout);
    if (!self)
        throw clientGone();
    if (!response.ok()) {
        // Gives the code that endsSession and callers test.
        AuthException error = AuthErrorCodes::fromResponse(response);
        qCInfo(lcAuth) << operation << "failed:" << error.code();
        throw error;
    }
    const QJsonDocument answer = response.json();
    if (!answer.isObject()) {
        qCWarning(lcAuth) << operation << "answered something other than a JSON object";
        throw unreadableAnswer();
    }
    co_return answer.object();
}

QCoro::Task<QJsonObject> AuthClient::callAccounts(QString operation, QJsonObject body)
{
    co_return co_await post(accountsUrl(operation), std::move(body));
}

QCoro::Task<QJsonObject> AuthClient::callForSession(QString operation, QJsonObject body, quint64 epoch)
{
    QPointer<AuthClient> self(this);
    std::exception_ptr failure;
    bool signOutNeeded = false;
    try {
        // A successful answer returns here. Only an AuthException is caught, so other failures
        // pass through unchanged.
        co_return co_await callAccounts(std::move(operation), std::move(body));
    } catch (const AuthException& error) {
        failure = std::current_exception();
        // Signs out only when the failing call belonged to the current session, so an error from
        // an old session cannot end a newer one.
        signOutNeeded = self && epoch == epoch_ && endsSession(error.code());
    }
    if (signOutNeeded) {
        qCInfo(lcAuth) << "the service no longer accepts this session; signing out";
        co_await signOut();
    }
    // The original failure is rethrown after signing out, so the caller still sees why the call
    // failed.
    std::rethrow_exception(failure);
}

QCoro::Task<QJsonObject> AuthClient::callWithIdToken(QString operation, QJsonObject body)
{
    QPointer<AuthClient> self(this);
    const QString token = co_await freshIdToken();
    if (!self)
        throw clientGone();
    // Taken once the token is in hand; the answer is rejected below if a session began or ended
    // while the call ran.
    const quint64 epoch = epoch_;
    body.insert(QStringLiteral("idToken"), token);
    const QJsonObject answer = co_await callForSession(std::move(operation), std::move(body), epoch);
    if (!self)
        throw clientGone();
    if (epoch != epoch_)
        throw sessionChanged();
    co_return answer;
}

AuthClient::Tokens AuthClient::tokensFrom(const QJsonObject& answer, bool snakeCase) const
{
    Tokens tokens;
    // snakeCase picks the token service's field names (id_token, expires_in); the accounts service
    // uses camelCase (idToken, expiresIn).
    tokens.idToken = answer.value(QLatin1String(snakeCase ? "id_token" : "idToken")).toString();
    tokens.refreshToken =
        answer.value(QLatin1String(snakeCase ? "refresh_token" : "refreshToken")).toString();
    qint64 seconds = int64Of(answer.value(QLatin1String(snakeCase ? "expires_in" : "expiresIn")));
    if (seconds <= 0)
        seconds = kDefaultExpirySeconds;
    // Expiry is local clock time: now plus the seconds given, for example 3600 seconds from now.
    tokens.expiry = Clock::instance().now().addSecs(seconds);
    return tokens;
}

QCoro::Task<AuthUser> AuthClient::lookup(QString idToken)
{
    QJsonObject body;
    body.insert(QStringLiteral("idToken"), idToken);
    const QJsonObject answer = co_await callAccounts(QStringLiteral("lookup"), body);
    co_return userFromLookup(answer);
}

QCoro::Task<AuthUser> AuthClient::completeSignIn(QJsonObject answer)
{
    Tokens tokens = tokensFrom(answer, false);
    // A sign-in answer without both tokens cannot make a session.
    if (tokens.idToken.isEmpty() || tokens.refreshToken.isEmpty())
        throw AuthException(QStringLiteral("internal-error"),
                            QStringLiteral("The authentication service answered without a session."));
    QPointer<AuthClient> self(this);
    // The account comes from a separate lookup with the new ID token, not from the sign-in answer.
    AuthUser user = co_await lookup(tokens.idToken);
    if (!self)
        throw clientGone();
    Session session;
    session.user = user;
    session.idToken = tokens.idToken;
    session.refreshToken = tokens.refreshToken;
    session.idTokenExpiry = tokens.expiry;
    // The session begins before the token is written, so listeners of authStateChanged see the
    // user even if the store is slow or unavailable.
    beginSession(std::move(session));
    qCInfo(lcAuth) << "signed in";
    emit authStateChanged();
    co_await persistRefreshToken();
    co_return user;
}

void AuthClient::beginSession(Session session)
{
    session_ = std::move(session);
    // Moving epoch_ lets coroutines started under the previous state tell that it changed.
    // refresh_ is dropped so the next caller refreshes for this session instead of waiting on the
    // old one.
    ++epoch_;
    ++storedVersion_;
    refresh_.reset();
}

void AuthClient::clearSession()
{
    // Same bookkeeping as beginSession; a following persistRefreshToken then removes the stored
    // token.
    session_.reset();
    ++epoch_;
    ++storedVersion_;
    refresh_.reset();
}

void AuthClient::replaceTokens(const Tokens& tokens)
{
    // Requires a session. The refresh token changes only when a new, different one came, and only
    // that change needs a new write.
    session_->idToken = tokens.idToken;
    session_->idTokenExpiry = tokens.expiry;
    if (!tokens.refreshToken.isEmpty() && tokens.refreshToken != session_->refreshToken) {
        session_->refreshToken = tokens.refreshToken;
        ++storedVersion_;
    }
}

QCoro::Task<void> AuthClient::persistRefreshToken()
{
    QPointer<AuthClient> self(this);
    SecretStore& store = SecretStore::instance();
    // Writes may finish out of order; whoever finishes last writes what is current then.
    for (;;) {
        // Version, key and token are read together before the await, so each pass writes one
        // consistent state.
        const quint64 version = storedVersion_;
        const QString key = secretKey();
        const std::optional<QString> token =
            session_ ? std::optional<QString>(session_->refreshToken) : std::nullopt;
        const bool done = token ? co_await store.write(key, *token) : co_await store.remove(key);
        if (!self)
            co_return;
        // The session or its refresh token changed during the write, so the loop goes round and
        // writes the current one.
        if (version != storedVersion_)
            continue;
        if (!done && token) {
            qCWarning(lcAuth) << "the secret store is unavailable; the session lasts until the program ends";
            // A session stored earlier must not come back on the next run in place of this one.
            co_await store.remove(key);
        } else if (!done) {
            qCWarning(lcAuth) << "the stored session could not be removed from the secret store";
        }
        co_return;
    }
}

QCoro::Task<AuthClient::Tokens> AuthClient::requestRefresh(QString refreshToken)
{
    // The token service takes the refresh token and answers with snake_case fields.
    QJsonObject body;
    body.insert(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    body.insert(QStringLiteral("refresh_token"), refreshToken);
    const QJsonObject answer = co_await post(tokenUrl(), body);
    Tokens tokens = tokensFrom(answer, true);
    // The answer may omit refresh_token, and then replaceTokens keeps the old one; only the ID
    // token is required.
    if (tokens.idToken.isEmpty())
        throw AuthException(QStringLiteral("internal-error"),
                            QStringLiteral("The token service answered without a token."));
    co_return tokens;
}

QCoro::Task<QString> AuthClient::refreshShared()
{
    // A refresh is already running: wait for its finished signal and take its result.
    if (refresh_) {
        // The local copy keeps the outcome alive even after refresh_ is reset or the client is
        // destroyed.
        const std::shared_ptr<AuthRefreshOutcome> outcome = refresh_;
        co_await qCoro(outcome.get(), &AuthRefreshOutcome::finished);
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        co_return QString(outcome->idToken); // a copy: QCoro 0.8 moves from what co_return names
    }
    const auto outcome = std::make_shared<AuthRefreshOutcome>();
    // Set before the first await, so every later caller finds it and waits.
    refresh_ = outcome;
    QPointer<AuthClient> self(this);
    const quint64 epoch = epoch_;
    bool signOutNeeded = false;
    try {
        // Callers have already checked that a session exists.
        const Tokens tokens = co_await requestRefresh(session_->refreshToken);
        if (!self)
            throw clientGone();
        // The answer belongs to a session that has since ended or been replaced, so its tokens are
        // dropped.
        if (epoch != epoch_)
            throw sessionChanged();
        replaceTokens(tokens);
        outcome->idToken = tokens.idToken;
        qCDebug(lcAuth) << "ID token refreshed";
    } catch (const AuthException& error) {
        outcome->error = std::current_exception();
        signOutNeeded = self && epoch == epoch_ && endsSession(error.code());
    }
    // A new session may have started its own refresh in refresh_; only this one is cleared.
    if (self && refresh_ == outcome)
        refresh_.reset();
    // The refresh token was refused for the session that is still current. The session ends
    // locally, and the persist below removes it from the store.
    if (signOutNeeded) {
        qCInfo(lcAuth) << "the stored session was refused; signing out";
        clearSession();
        emit authStateChanged();
    }
    // Waiters resume with the outcome. The signal comes after refresh_ is cleared, so a waiter
    // that asks again starts a fresh refresh.
    emit outcome->finished();
    // Stores a rotated refresh token, or removes the stored one after a sign-out.
    if (self)
        co_await persistRefreshToken();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return QString(outcome->idToken);
}

QCoro::Task<QString> AuthClient::freshIdToken()
{
    if (!session_)
        throw noCurrentUser();
    const QDateTime now = Clock::instance().now();
    // The stored ID token is used while more than five minutes remain before its expiry; otherwise
    // a refresh runs. For example, with 6 minutes left it is used, and with 4 minutes left a
    // refresh runs.
    if (now.msecsTo(session_->idTokenExpiry) > std::chrono::milliseconds(kRefreshMargin).count())
        co_return QString(session_->idToken); // a copy, as above
    co_return co_await refreshShared();
}

QCoro::Task<std::optional<QString>> AuthClient::idToken()
{
    // Null when signed out, where freshIdToken would throw.
    if (!session_)
        co_return std::nullopt;
    co_return co_await freshIdToken();
}

QCoro::Task<std::optional<QString>> AuthClient::idTokenReplacing(QString rejected)
{
    if (!session_)
        co_return std::nullopt;
    // A token other than the one the caller saw refused has already been replaced. Only a refusal
    // of the current token forces a refresh, even before its expiry.
    if (session_->idToken != rejected)
        co_return co_await freshIdToken();
    co_return co_await refreshShared();
}

QCoro::Task<AuthUser> AuthClient::signInWithEmailAndPassword(QString email, QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("returnSecureToken"), true);
    const QJsonObject answer = co_await callAccounts(QStringLiteral("signInWithPassword"), body);
    co_return co_await completeSignIn(answer);
}

QCoro::Task<AuthUser> AuthClient::createUserWithEmailAndPassword(QString email, QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("returnSecureToken"), true);
    const QJsonObject answer = co_await callAccounts(QStringLiteral("signUp"), body);
    co_return co_await completeSignIn(answer);
}

QCoro::Task<AuthUser> AuthClient::signInWithGoogleCredential(QString idToken, QString accessToken)
{
    if (idToken.isEmpty() && accessToken.isEmpty())
        throw AuthException(QStringLiteral("invalid-credential"),
                            QStringLiteral("The Google credential carries no token."));
    QByteArray postBody;
    // Percent-encoded form fields. With both tokens the form reads
    // id_token=…&access_token=…&providerId=google.com.
    if (!idToken.isEmpty())
        postBody += "id_token=" + QUrl::toPercentEncoding(idToken) + '&';
    if (!accessToken.isEmpty())
        postBody += "access_token=" + QUrl::toPercentEncoding(accessToken) + '&';
    postBody += "providerId=google.com";
    QJsonObject body;
    body.insert(QStringLiteral("postBody"), QString::fromLatin1(postBody));
    body.insert(QStringLiteral("requestUri"), QStringLiteral("http://localhost"));
    body.insert(QStringLiteral("returnSecureToken"), true);
    body.insert(QStringLiteral("returnIdpCredential"), true);
    const QJsonObject answer = co_await callAccounts(QStringLiteral("signInWithIdp"), body);
    // needConfirmation means the address belongs to an account with another sign-in method; the
    // sign-in is refused instead of linked.
    if (answer.value(QLatin1String("needConfirmation")).toBool())
        throw AuthException(QStringLiteral("account-exists-with-different-credential"),
                            QStringLiteral("An account already exists with the same email address but "
                                           "different sign-in credentials."));
    // The service can report a failure inside an answer that arrived as a success.
    const QString errorMessage = answer.value(QLatin1String("errorMessage")).toString();
    if (!errorMessage.isEmpty())
        throw AuthErrorCodes::exceptionFor(errorMessage);
    co_return co_await completeSignIn(answer);
}

QCoro::Task<void> AuthClient::updateDisplayName(QString name)
{
    QPointer<AuthClient> self(this);
    QJsonObject body;
    // An empty name removes the display name instead of setting it to an empty string.
    if (name.isEmpty()) {
        body.insert(QStringLiteral("deleteAttribute"), QJsonArray{QStringLiteral("DISPLAY_NAME")});
    } else {
        body.insert(QStringLiteral("displayName"), name);
    }
    body.insert(QStringLiteral("returnSecureToken"), true);
    const QJsonObject answer = co_await callWithIdToken(QStringLiteral("update"), body);
    if (!self)
        throw clientGone();
    // callWithIdToken has checked that the session is the one the call began with, so session_ is
    // set. When the answer has no displayName, the requested name is kept.
    session_->user.displayName = answer.value(QLatin1String("displayName")).toString(name);
    emit userChanged();
    // The service may return fresh tokens with the update; they replace the session's and are
    // stored.
    if (const Tokens tokens = tokensFrom(answer, false); !tokens.idToken.isEmpty()) {
        replaceTokens(tokens);
        co_await persistRefreshToken();
    }
}

QCoro::Task<void> AuthClient::reload()
{
    QPointer<AuthClient> self(this);
    const QJsonObject answer = co_await callWithIdToken(QStringLiteral("lookup"), QJsonObject());
    if (!self)
        throw clientGone();
    // userFromLookup throws on an answer without an account, and then the session's user stays
    // unchanged.
    session_->user = userFromLookup(answer);
    emit userChanged();
}

QCoro::Task<void> AuthClient::sendPasswordResetEmail(QString email)
{
    QJsonObject body;
    body.insert(QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET"));
    body.insert(QStringLiteral("email"), email);
    // No ID token is sent: a reset mail needs no signed-in user.
    co_await callAccounts(QStringLiteral("sendOobCode"), body);
}

QCoro::Task<void> AuthClient::signOut()
{
    const bool wasSignedIn = session_.has_value();
    // Runs whether or not someone was signed in, so the stored token is removed either way;
    // authStateChanged fires only on a change.
    clearSession();
    if (wasSignedIn) {
        qCInfo(lcAuth) << "signed out";
        emit authStateChanged();
    }
    co_await persistRefreshToken();
}

QCoro::Task<void> AuthClient::reauthenticate(QString email, QString password)
{
    if (!session_)
        throw noCurrentUser();
    const quint64 epoch = epoch_;
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("returnSecureToken"), true);
    QPointer<AuthClient> self(this);
    // callAccounts, not callWithIdToken: the password is the credential, and a failure here never
    // signs out.
    const QJsonObject answer = co_await callAccounts(QStringLiteral("signInWithPassword"), body);
    if (!self)
        throw clientGone();
    if (epoch != epoch_)
        throw sessionChanged();
    const QString uid = answer.value(QLatin1String("localId")).toString();
    const Tokens tokens = tokensFrom(answer, false);
    if (uid.isEmpty() || tokens.idToken.isEmpty())
        throw unreadableAnswer();
    // Correct credentials of another account are refused, and the session keeps its tokens.
    if (uid != session_->user.uid)
        throw AuthException(
            QStringLiteral("user-mismatch"),
            QStringLiteral("The supplied credentials do not correspond to the signed-in user."));
    // The tokens from the password sign-in replace the session's.
    replaceTokens(tokens);
    co_await persistRefreshToken();
}

QCoro::Task<void> AuthClient::updatePassword(QString newPassword)
{
    QPointer<AuthClient> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("password"), newPassword);
    body.insert(QStringLiteral("returnSecureToken"), true);
    const QJsonObject answer = co_await callWithIdToken(QStringLiteral("update"), body);
    if (!self)
        throw clientGone();
    // The hosted service revokes the old tokens on a password change; the answer carries new ones.
    if (const Tokens tokens = tokensFrom(answer, false); !tokens.idToken.isEmpty()) {
        replaceTokens(tokens);
        co_await persistRefreshToken();
    }
}

QCoro::Task<void> AuthClient::sendEmailVerification()
{
    QPointer<AuthClient> self(this);
    const QString token = co_await freshIdToken();
    if (!self)
        throw clientGone();
    QJsonObject body;
    body.insert(QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL"));
    body.insert(QStringLiteral("idToken"), token);
    // epoch_ is read after the token await, so a session-ending answer signs out only the session
    // that is still current.
    co_await callForSession(QStringLiteral("sendOobCode"), body, epoch_);
}

QCoro::Task<void> AuthClient::deleteUser()
{
    QPointer<AuthClient> self(this);
    const QString token = co_await freshIdToken();
    if (!self)
        throw clientGone();
    const quint64 epoch = epoch_;
    QJsonObject body;
    body.insert(QStringLiteral("idToken"), token);
    co_await callForSession(QStringLiteral("delete"), body, epoch);
    if (!self)
        throw clientGone();
    // Signs out only when the deleted account's session is still the current one.
    if (epoch == epoch_)
        co_await signOut();
}

QCoro::Task<void> AuthClient::restoreSession()
{
    QPointer<AuthClient> self(this);
    const quint64 epoch = epoch_;
    const QString key = secretKey();
    const std::optional<QString> stored = co_await SecretStore::instance().read(key);
    // A sign-in or sign-out that finished during the read has moved epoch_ or set session_.
    if (!self || epoch != epoch_ || session_)
        co_return; // a sign-in finished meanwhile: its state stands
    // Nothing stored: authStateChanged marks restoring as done, with no user.
    if (!stored || stored->isEmpty()) {
        emit authStateChanged();
        co_return;
    }
    QString failedCode;
    try {
        const Tokens tokens = co_await requestRefresh(*stored);
        const AuthUser user = co_await lookup(tokens.idToken);
        if (!self || epoch != epoch_)
            co_return;
        Session session;
        session.user = user;
        session.idToken = tokens.idToken;
        // The token service may not rotate the refresh token; the stored one is kept then.
        session.refreshToken = tokens.refreshToken.isEmpty() ? *stored : tokens.refreshToken;
        session.idTokenExpiry = tokens.expiry;
        beginSession(std::move(session));
    } catch (const AuthException& error) {
        failedCode = error.code();
    }
    if (!self)
        co_return;
    if (failedCode.isEmpty()) {
        qCInfo(lcAuth) << "stored session restored";
        emit authStateChanged();
        // The emit may destroy the client, so self is checked again. A token rotated by the
        // refresh is written; an unchanged one needs no write.
        if (self && session_ && session_->refreshToken != *stored)
            co_await persistRefreshToken();
        co_return;
    }
    // The restore failed and the state has since moved on; the newer state stands.
    if (epoch != epoch_)
        co_return;
    qCInfo(lcAuth) << "stored session not restored:" << failedCode;
    emit authStateChanged();
    // Only a session the service refuses is removed from the store, since session_ is null here.
    // After any other failure, such as a network error, the stored token stays for the next run.
    if (endsSession(failedCode))
        co_await persistRefreshToken(); // signed out: removes the refused session
}

void AuthClient::resetForTest()
{
    // Clears the session in memory only, without touching the store. Configuration returns to the
    // build's API key and the environment's emulator host.
    clearSession();
    configure(defaultConfig());
}

} // namespace velantis

#include "auth_client.moc"

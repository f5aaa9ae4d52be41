/*
 * Simulates the hosted identity REST service for tests: password, anonymous and Google sign-in,
 * account lookup, update, deletion and refresh-token exchange, plus admin commands. handle()
 * checks method, API key and content type, then dispatches by path. Accounts live in accounts_
 * keyed by uid. Refresh tokens are kept only as SHA-256 hex digests in refreshTokens_, each tied
 * to the account's tokenGeneration at issue, so bumping it ends all earlier refresh tokens. ID
 * tokens are signed by signer_ and must not predate the account's validSinceSec. saveState() and
 * loadState() carry accounts and live sessions across runs; reset() also replaces the signing key.
 */
#include "tools/sandbox/identity_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

#include "tools/sandbox/form_data.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/password_hasher.h"
#include "tools/sandbox/random_text.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

constexpr auto kAccountsPrefix = QLatin1StringView("/identitytoolkit.googleapis.com/v1/accounts:");
constexpr auto kTokenPath = QLatin1StringView("/securetoken.googleapis.com/v1/token");
constexpr auto kAdminPrefix = QLatin1StringView("/__admin/auth/");
constexpr auto kGoogle = QLatin1StringView("google.com");
constexpr auto kPassword = QLatin1StringView("password");
constexpr auto kWeakPassword = QLatin1StringView("WEAK_PASSWORD : Password should be at least 6 characters");
// What the hosted lookup shows instead of a hash: base64 of "REDACTED".
constexpr auto kRedactedHash = QLatin1StringView("UkVEQUNURUQ=");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
qint64 nowSec()
{
    return nowMs() / 1000;
}

LocalHttpResponse ok(const QJsonObject& body)
{
    return LocalHttpResponse::json(200, QJsonDocument(body));
}

// Builds an error body in the hosted service's shape: the message sits both in error.message and
// in the single errors entry. The status defaults to 400.
LocalHttpResponse identityError(const QString& message, int status = 400)
{
    const QJsonObject entry{{"message", message}, {"domain", "global"}, {"reason", "invalid"}};
    return LocalHttpResponse::json(
        status,
        QJsonDocument(QJsonObject{
            {"error", QJsonObject{{"code", status}, {"message", message}, {"errors", QJsonArray{entry}}}}}));
}

// Unlike identityError(), this answer is 403 with reason forbidden and a status of
// PERMISSION_DENIED.
LocalHttpResponse missingApiKey()
{
    const QString message = QStringLiteral("The request is missing a valid API key.");
    const QJsonObject entry{{"message", message}, {"domain", "global"}, {"reason", "forbidden"}};
    return LocalHttpResponse::json(
        403, QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", 403},
                                                             {"message", message},
                                                             {"errors", QJsonArray{entry}},
                                                             {"status", "PERMISSION_DENIED"}}}}));
}

bool hasApiKey(const LocalHttpRequest& request)
{
    // A key counts when it is non-empty, either as the key query parameter (read through FormData,
    // so '+' is a blank) or in the X-Goog-Api-Key header; its value is never compared with
    // anything.
    return !FormData(request.url.query(QUrl::FullyEncoded).toUtf8()).value("key").isEmpty() ||
           !request.header("X-Goog-Api-Key").isEmpty();
}

bool isJson(const LocalHttpRequest& request)
{
    // Letter case and surrounding blanks are ignored and parameters may follow, so
    // "Application/JSON; charset=utf-8" passes.
    return request.header("Content-Type").trimmed().toLower().startsWith("application/json");
}

bool isValidEmail(const QString& email)
{
    // Requires exactly one '@' with non-blank text on both sides: "a@b" passes, while "a@b@c" and
    // "a b@c" do not.
    static const QRegularExpression pattern(QStringLiteral("\\A[^@\\s]+@[^@\\s]+\\z"));
    return pattern.match(email).hasMatch();
}

QByteArray digestHex(const QByteArray& token)
{
    // Refresh tokens are stored and looked up under this hex digest, never as the raw token.
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

void insertIfSet(QJsonObject& object, const char* key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

bool claimIsTrue(const QJsonValue& value)
{
    // email_verified may arrive as a JSON bool or as the string "true"; anything else counts as
    // false.
    return value.isBool() ? value.toBool() : value.toString() == QLatin1String("true");
}

} // namespace

IdentityService::IdentityService() = default;

bool IdentityService::matches(const LocalHttpRequest& request) const
{
    // Admin paths match here too, so handle() sends them off before the method and API-key checks,
    // which do not apply to them.
    return request.path.startsWith(kAccountsPrefix) || request.path == kTokenPath ||
           request.path.startsWith(kAdminPrefix);
}

QCoro::Task<LocalHttpResponse> IdentityService::handle(LocalHttpRequest request)
{
    if (request.path.startsWith(kAdminPrefix))
        co_return handleAdmin(request);
    // A method other than POST is answered 404, not 405.
    if (request.method != "POST")
        co_return identityError(QStringLiteral("Method not allowed"), 404);
    if (!hasApiKey(request))
        co_return missingApiKey();
    if (request.path == kTokenPath)
        co_return handleToken(request);
    // Content type is checked here only for the account operations; the token endpoint accepts
    // form bodies and checks its own type.
    if (!isJson(request))
        co_return identityError(QStringLiteral("INVALID_ARGUMENT : Unsupported content type"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    // An empty or blank body is allowed and read as {}; any other body must parse as a JSON
    // object.
    if (!request.body.trimmed().isEmpty() &&
        (parseError.error != QJsonParseError::NoError || !document.isObject()))
        co_return identityError(QStringLiteral("INVALID_ARGUMENT : Invalid JSON payload received."));
    // The operation is the text after "accounts:", for example "signUp" for
    // .../v1/accounts:signUp.
    co_return handleAccounts(request.path.mid(kAccountsPrefix.size()), document.object());
}

LocalHttpResponse IdentityService::handleAccounts(const QString& operation, const QJsonObject& body)
{
    // Operation names match exactly and case-sensitively; an unknown name answers 404 Not Found.
    if (operation == QLatin1String("signUp"))
        return signUp(body);
    if (operation == QLatin1String("signInWithPassword"))
        return signInWithPassword(body);
    if (operation == QLatin1String("signInWithIdp"))
        return signInWithIdp(body);
    if (operation == QLatin1String("lookup"))
        return lookup(body);
    if (operation == QLatin1String("update"))
        return update(body);
    if (operation == QLatin1String("delete"))
        return deleteAccount(body);
    if (operation == QLatin1String("sendOobCode"))
        return sendOobCode(body);
    return identityError(QStringLiteral("Not Found"), 404);
}

// --- accounts -------------------------------------------------------------------------------

QString IdentityService::validateNewAccount(const QString& email, const QString& password) const
{
    // Rules are checked in this order, so the first failing one names the error: email shape,
    // missing password, fewer than 6 UTF-16 units, then a duplicate email. The email is compared
    // as given, so callers pass it already trimmed and lower-cased.
    if (!isValidEmail(email))
        return QStringLiteral("INVALID_EMAIL");
    if (password.isEmpty())
        return QStringLiteral("MISSING_PASSWORD");
    if (password.size() < 6)
        return kWeakPassword;
    // accounts_ is keyed by uid, so duplicate emails are caught only by this scan over every
    // account.
    for (const auto& [uid, account] : accounts_) {
        if (account.email == email)
            return QStringLiteral("EMAIL_EXISTS");
    }
    return {};
}

LocalHttpResponse IdentityService::signUp(const QJsonObject& body)
{
    const QString email = body.value("email").toString().trimmed().toLower();
    const QString password = body.value("password").toString();
    UserAccount account;
    account.uid = RandomText::alphanumeric(28);
    account.createdAtMs = account.lastLoginAtMs = nowMs();
    account.displayName = body.value("displayName").toString();
    QString provider = QStringLiteral("anonymous");
    // With neither email nor password the account is anonymous: no credentials, no providers, and
    // a session whose sign_in_provider is "anonymous". Either field alone goes through full
    // validation, so a password without an email fails with INVALID_EMAIL.
    if (!email.isEmpty() || !password.isEmpty()) {
        if (const QString error = validateNewAccount(email, password); !error.isEmpty())
            return identityError(error);
        account.email = email;
        account.passwordHash = PasswordHasher::hash(password);
        account.passwordUpdatedAtMs = account.createdAtMs;
        account.providers.append({QString(kPassword), email, email, account.displayName, {}});
        provider = kPassword;
    }
    // validSinceSec is the creation second, and resolve() rejects only iat < validSinceSec, so
    // tokens issued in that same second are accepted.
    account.validSinceSec = account.createdAtMs / 1000;
    // The answer reads the stored copy returned by addAccount(), because account has been moved
    // from.
    UserAccount& stored = addAccount(std::move(account));
    QJsonObject answer{{"kind", "identitytoolkit#SignupNewUserResponse"}, {"localId", stored.uid}};
    insertIfSet(answer, "email", stored.email);
    insertIfSet(answer, "displayName", stored.displayName);
    // The session fields (idToken, refreshToken, expiresIn) are merged into the answer; authTime
    // is now, so this counts as a fresh login for update and delete.
    const QJsonObject session = issueSession(stored, provider, nowSec());
    for (auto it = session.begin(); it != session.end(); ++it)
        answer.insert(it.key(), it.value());
    return ok(answer);
}

LocalHttpResponse IdentityService::signInWithPassword(const QJsonObject& body)
{
    const QString email = body.value("email").toString().trimmed().toLower();
    const QString password = body.value("password").toString();
    // The checks run in a fixed order: an unknown address answers EMAIL_NOT_FOUND before the
    // password is looked at, and a disabled account is reported only after a correct password.
    if (email.isEmpty() || !isValidEmail(email))
        return identityError(QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty())
        return identityError(QStringLiteral("MISSING_PASSWORD"));
    UserAccount* account = findByEmail(email);
    if (!account)
        return identityError(QStringLiteral("EMAIL_NOT_FOUND"));
    // An account with no password hash, such as a Google-only or anonymous one, always fails here
    // as INVALID_PASSWORD.
    if (account->passwordHash.isEmpty() || !PasswordHasher::verify(password, account->passwordHash))
        return identityError(QStringLiteral("INVALID_PASSWORD"));
    if (account->disabled)
        return identityError(QStringLiteral("USER_DISABLED"));
    account->lastLoginAtMs = nowMs();
    QJsonObject answer{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                       {"localId", account->uid},
                       {"email", account->email},
                       {"displayName", account->displayName},
                       {"registered", true}};
    const QJsonObject session = issueSession(*account, kPassword, nowSec());
    for (auto it = session.begin(); it != session.end(); ++it)
        answer.insert(it.key(), it.value());
    return ok(answer);
}

LocalHttpResponse IdentityService::signInWithIdp(const QJsonObject& body)
{
    // requestUri must be present, but its value is not used.
    if (body.value("requestUri").toString().isEmpty())
        return identityError(QStringLiteral("MISSING_REQUEST_URI"));
    // postBody is form-encoded, for example "id_token=X&providerId=google.com".
    const FormData post(body.value("postBody").toString().toUtf8());
    if (post.value("providerId") != kGoogle)
        return identityError(QStringLiteral("OPERATION_NOT_ALLOWED : only google.com is enabled"));
    const QString idToken = post.value("id_token");
    const QString accessToken = post.value("access_token");
    // An id_token is preferred over an access_token; whichever is chosen must pass the JWT checks
    // below.
    const QString credential = idToken.isEmpty() ? accessToken : idToken;
    if (credential.isEmpty())
        return identityError(
            QStringLiteral("INVALID_IDP_RESPONSE : no id_token or access_token in postBody"));
    if (!TokenSigner::decodePayload(credential.toUtf8()))
        return identityError(QStringLiteral("INVALID_IDP_RESPONSE : the Google credential is not a JWT"));
    // Only what the sandbox's own Google page issued: an unsigned or foreign token could name any
    // address, and a verified one takes over the account of that address.
    const std::optional<QJsonObject> claims = GoogleAuthorizationService::verifyIdToken(credential.toUtf8());
    if (!claims)
        return identityError(QStringLiteral("INVALID_IDP_RESPONSE : the Google credential is not signed by "
                                            "this sandbox's Google page, or has expired"));
    const QString subject = claims->value("sub").toString();
    if (subject.isEmpty())
        return identityError(QStringLiteral("INVALID_IDP_RESPONSE : the Google credential has no sub"));

    const QString email = claims->value("email").toString().trimmed().toLower();
    const bool emailVerified = claimIsTrue(claims->value("email_verified"));
    const QString fullName = claims->value("name").toString();
    const QString picture = claims->value("picture").toString();
    const QString federatedId = QStringLiteral("https://accounts.google.com/") + subject;
    const LinkedProvider google{QString(kGoogle), subject, email, fullName, picture};

    bool isNewUser = false;
    // The account is looked up first by the linked Google sub and only then by email, so an
    // account already linked to this sub is found even when the claims carry another address.
    UserAccount* account = findByProvider(kGoogle, subject);
    if (!account && !email.isEmpty())
        account = findByEmail(email);
    if (account && !account->provider(kGoogle)) {
        // The address already has an account of another method. Only a verified Google address
        // may take it over; an unverified password account then loses its password, so that
        // whoever registered the address first cannot keep a way in.
        if (!emailVerified) {
            // With an unverified Google address no account is changed and no session is issued;
            // needConfirmation tells the client to sign in with the existing method.
            return ok(QJsonObject{{"kind", "identitytoolkit#VerifyAssertionResponse"},
                                  {"federatedId", federatedId},
                                  {"providerId", QString(kGoogle)},
                                  {"email", email},
                                  {"emailVerified", false},
                                  {"needConfirmation", true},
                                  {"verifiedProvider", QJsonArray{QString(kPassword)}}});
        }
        if (!account->emailVerified && !account->passwordHash.isEmpty()) {
            account->passwordHash.clear();
            account->providers.removeIf([](const LinkedProvider& p) { return p.providerId == kPassword; });
            // Bumping tokenGeneration ends every refresh token issued while the password still
            // existed.
            ++account->tokenGeneration;
        }
        // The verified Google address marks the account verified and links Google; the display
        // name and photo are filled in only where they are empty.
        account->emailVerified = true;
        account->providers.append(google);
        if (account->displayName.isEmpty())
            account->displayName = fullName;
        if (account->photoUrl.isEmpty())
            account->photoUrl = picture;
    } else if (!account) {
        // A new account takes its email, verification and profile from the claims and has no
        // password.
        UserAccount created;
        created.uid = RandomText::alphanumeric(28);
        created.email = email;
        created.emailVerified = emailVerified;
        created.displayName = fullName;
        created.photoUrl = picture;
        created.createdAtMs = nowMs();
        created.validSinceSec = created.createdAtMs / 1000;
        created.providers.append(google);
        account = &addAccount(std::move(created));
        isNewUser = true;
    }
    // Checked after linking, so a disabled account can still be linked to Google but gets no
    // session.
    if (account->disabled)
        return identityError(QStringLiteral("USER_DISABLED"));
    account->lastLoginAtMs = nowMs();

    // rawUserInfo carries the verified claims as compact JSON text.
    QJsonObject answer{
        {"kind", "identitytoolkit#VerifyAssertionResponse"},
        {"providerId", QString(kGoogle)},
        {"federatedId", federatedId},
        {"localId", account->uid},
        {"emailVerified", account->emailVerified},
        {"rawUserInfo", QString::fromUtf8(QJsonDocument(*claims).toJson(QJsonDocument::Compact))}};
    insertIfSet(answer, "email", account->email);
    insertIfSet(answer, "displayName", account->displayName);
    insertIfSet(answer, "fullName", fullName);
    insertIfSet(answer, "photoUrl", account->photoUrl);
    insertIfSet(answer, "oauthIdToken", idToken);
    insertIfSet(answer, "oauthAccessToken", accessToken);
    // isNewUser appears only when it is true.
    if (isNewUser)
        answer.insert("isNewUser", true);
    const QJsonObject session = issueSession(*account, kGoogle, nowSec());
    for (auto it = session.begin(); it != session.end(); ++it)
        answer.insert(it.key(), it.value());
    return ok(answer);
}

LocalHttpResponse IdentityService::lookup(const QJsonObject& body)
{
    const Resolved resolved = resolve(body.value("idToken"));
    if (!resolved.account)
        return identityError(resolved.error);
    // users holds exactly one entry, the account of the token itself.
    return ok(QJsonObject{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                          {"users", QJsonArray{userInfo(*resolved.account)}}});
}

LocalHttpResponse IdentityService::update(const QJsonObject& body)
{
    const Resolved resolved = resolve(body.value("idToken"));
    if (!resolved.account)
        return identityError(resolved.error);
    UserAccount& account = *resolved.account;
    if (account.disabled)
        return identityError(QStringLiteral("USER_DISABLED"));
    // Any email key, even one with an unchanged value, is refused before anything changes.
    if (body.contains("email"))
        return identityError(
            QStringLiteral("OPERATION_NOT_ALLOWED : the sandbox does not change e-mail addresses"));

    const bool changesPassword = body.contains("password");
    const QString password = body.value("password").toString();
    if (changesPassword) {
        // The password rules run before any profile change, so a weak password or an old login
        // also leaves displayName and photoUrl untouched.
        if (password.size() < 6)
            return identityError(kWeakPassword);
        // authTime is the time of the original sign-in and is carried through refreshes, so a
        // recently refreshed token still fails once the sign-in itself is older than
        // recentLoginWindowSec_.
        if (nowSec() - resolved.claims.authTime > recentLoginWindowSec_)
            return identityError(QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"));
    }
    if (body.contains("displayName"))
        account.displayName = body.value("displayName").toString();
    if (body.contains("photoUrl"))
        account.photoUrl = body.value("photoUrl").toString();
    // deleteAttribute runs after the set fields, so it wins over a displayName given in the same
    // request.
    for (const auto& attribute : body.value("deleteAttribute").toArray()) {
        if (attribute.toString() == QLatin1String("DISPLAY_NAME"))
            account.displayName.clear();
        else if (attribute.toString() == QLatin1String("PHOTO_URL"))
            account.photoUrl.clear();
    }
    // A password change sets validSinceSec to the current second and bumps tokenGeneration, which
    // ends ID tokens issued in earlier seconds and every earlier refresh token; the session issued
    // below replaces them.
    if (changesPassword) {
        account.passwordHash = PasswordHasher::hash(password);
        account.passwordUpdatedAtMs = nowMs();
        account.validSinceSec = nowSec();
        ++account.tokenGeneration;
        // An account without a password provider, such as a Google-only one, gains one here when
        // it has an email.
        if (!account.provider(kPassword) && !account.email.isEmpty())
            account.providers.append(
                {QString(kPassword), account.email, account.email, account.displayName, {}});
    }

    QJsonObject answer{{"kind", "identitytoolkit#SetAccountInfoResponse"},
                       {"localId", account.uid},
                       {"emailVerified", account.emailVerified},
                       {"providerUserInfo", providerUserInfo(account)}};
    insertIfSet(answer, "email", account.email);
    insertIfSet(answer, "displayName", account.displayName);
    insertIfSet(answer, "photoUrl", account.photoUrl);
    if (!account.passwordHash.isEmpty())
        answer.insert("passwordHash", QString(kRedactedHash));
    // Only a password change returns new tokens, and their authTime is now.
    if (changesPassword) {
        const QJsonObject session = issueSession(account, kPassword, nowSec());
        for (auto it = session.begin(); it != session.end(); ++it)
            answer.insert(it.key(), it.value());
    }
    return ok(answer);
}

LocalHttpResponse IdentityService::deleteAccount(const QJsonObject& body)
{
    const Resolved resolved = resolve(body.value("idToken"));
    if (!resolved.account)
        return identityError(resolved.error);
    // Deletion also needs a recent sign-in. Refresh records of the deleted uid stay in
    // refreshTokens_, but they answer USER_NOT_FOUND and saveState() leaves them out as not live.
    if (nowSec() - resolved.claims.authTime > recentLoginWindowSec_)
        return identityError(QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"));
    accounts_.erase(resolved.account->uid);
    return ok(QJsonObject{{"kind", "identitytoolkit#DeleteAccountResponse"}});
}

LocalHttpResponse IdentityService::sendOobCode(const QJsonObject& body)
{
    const QString type = body.value("requestType").toString();
    const QJsonObject kind{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}};
    // No mail is sent and no code is stored; the call only checks the request and echoes the
    // address.
    if (type == QLatin1String("PASSWORD_RESET")) {
        const QString email = body.value("email").toString().trimmed().toLower();
        if (email.isEmpty())
            return identityError(QStringLiteral("MISSING_EMAIL"));
        if (!isValidEmail(email))
            return identityError(QStringLiteral("INVALID_EMAIL"));
        // An unknown address answers EMAIL_NOT_FOUND.
        if (!findByEmail(email))
            return identityError(QStringLiteral("EMAIL_NOT_FOUND"));
        QJsonObject answer = kind;
        answer.insert("email", email);
        return ok(answer);
    }
    if (type == QLatin1String("VERIFY_EMAIL")) {
        const Resolved resolved = resolve(body.value("idToken"));
        if (!resolved.account)
            return identityError(resolved.error);
        QJsonObject answer = kind;
        answer.insert("email", resolved.account->email);
        return ok(answer);
    }
    return identityError(QStringLiteral("INVALID_REQ_TYPE : Unsupported request parameters."));
}

// --- token refresh --------------------------------------------------------------------------

LocalHttpResponse IdentityService::handleToken(const LocalHttpRequest& request)
{
    // Content-Type decides between a form body and a JSON body; any other type is refused before
    // the grant is read.
    const QByteArray type = request.header("Content-Type").trimmed().toLower();
    QString grantType;
    QString refreshToken;
    if (type.startsWith("application/x-www-form-urlencoded")) {
        const FormData form(request.body);
        grantType = form.value("grant_type");
        refreshToken = form.value("refresh_token");
    } else if (type.startsWith("application/json")) {
        const QJsonObject body = request.json().object();
        grantType = body.value("grant_type").toString();
        refreshToken = body.value("refresh_token").toString();
    } else {
        return identityError(QStringLiteral("INVALID_ARGUMENT : Unsupported content type"));
    }
    if (grantType != QLatin1String("refresh_token"))
        return identityError(QStringLiteral("INVALID_GRANT_TYPE"));
    if (refreshToken.isEmpty())
        return identityError(QStringLiteral("MISSING_REFRESH_TOKEN"));
    // The raw refresh token is hashed and looked up by its digest.
    const auto record = refreshTokens_.constFind(digestHex(refreshToken.toUtf8()));
    if (record == refreshTokens_.cend())
        return identityError(QStringLiteral("INVALID_REFRESH_TOKEN"));
    // Because of this order, a token of a deleted user answers USER_NOT_FOUND and one of a
    // disabled user answers USER_DISABLED before the generation is compared.
    const auto account = accounts_.find(record->uid);
    if (account == accounts_.end())
        return identityError(QStringLiteral("USER_NOT_FOUND"));
    if (account->second.disabled)
        return identityError(QStringLiteral("USER_DISABLED"));
    // A password change or a Google takeover bumps tokenGeneration, so refresh tokens from before
    // it answer TOKEN_EXPIRED.
    if (record->tokenGeneration != account->second.tokenGeneration)
        return identityError(QStringLiteral("TOKEN_EXPIRED"));
    // A refresh keeps the original provider and authTime but stamps a new iat. The refresh token
    // itself is answered unchanged, not rotated.
    const QString idToken =
        QString::fromLatin1(signIdToken(account->second, record->signInProvider, record->authTime));
    // expires_in is clamped at 0, while exp inside the token uses the raw lifetime, so a negative
    // lifetime gives tokens that are already expired.
    return ok(QJsonObject{{"access_token", idToken},
                          {"expires_in", QString::number(qMax(tokenLifetimeSec_, 0))},
                          {"token_type", "Bearer"},
                          {"refresh_token", refreshToken},
                          {"id_token", idToken},
                          {"user_id", account->second.uid},
                          {"project_id", QString::fromLatin1(Sandbox::kProjectId)}});
}

// --- admin ----------------------------------------------------------------------------------

LocalHttpResponse IdentityService::handleAdmin(const LocalHttpRequest& request)
{
    const auto adminError = [](int status, const QString& message) {
        return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
    };
    // Admin commands need no API key; only POST is accepted.
    if (request.method != "POST")
        return adminError(405, QStringLiteral("use POST"));
    const QString command = request.path.mid(kAdminPrefix.size());
    const QJsonObject body = request.json().object();
    if (command == QLatin1String("createUser")) {
        QString error;
        const QString uid = createUser(body.value("email").toString(), body.value("password").toString(),
                                       body.value("displayName").toString(), &error);
        if (uid.isEmpty())
            return adminError(400, error);
        return ok(QJsonObject{{"uid", uid}});
    }
    if (command == QLatin1String("setDisabled")) {
        // disabled defaults to true when it is absent.
        if (!setUserDisabled(body.value("uid").toString(), body.value("disabled").toBool(true)))
            return adminError(404, QStringLiteral("no such user"));
        return ok({});
    }
    if (command == QLatin1String("tokenLifetime")) {
        // Any JSON number passes this check; a string such as "60" is refused.
        if (!body.value("seconds").isDouble())
            return adminError(400, QStringLiteral("seconds must be a number"));
        setTokenLifetime(body.value("seconds").toInt());
        return ok({});
    }
    if (command == QLatin1String("recentLoginWindow")) {
        if (!body.value("seconds").isDouble())
            return adminError(400, QStringLiteral("seconds must be a number"));
        setRecentLoginWindow(body.value("seconds").toInt());
        return ok({});
    }
    return adminError(404, QStringLiteral("unknown admin command"));
}

QString IdentityService::createUser(const QString& email, const QString& password, const QString& displayName,
                                    QString* error)
{
    // Same normalisation and checks as signUp, but no session is issued.
    const QString normalized = email.trimmed().toLower();
    if (const QString refusal = validateNewAccount(normalized, password); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return {};
    }
    UserAccount account;
    account.uid = RandomText::alphanumeric(28);
    account.email = normalized;
    account.displayName = displayName;
    account.passwordHash = PasswordHasher::hash(password);
    account.createdAtMs = account.passwordUpdatedAtMs = nowMs();
    account.validSinceSec = account.createdAtMs / 1000;
    account.providers.append({QString(kPassword), normalized, normalized, displayName, {}});
    // An empty uid means validation failed, and error then holds the reason.
    return addAccount(std::move(account)).uid;
}

bool IdentityService::setUserDisabled(const QString& uid, bool disabled)
{
    const auto account = accounts_.find(uid);
    if (account == accounts_.end())
        return false;
    // resolve() does not look at disabled, so ID tokens issued earlier still work for lookup and
    // delete; sign-in, refresh and update refuse a disabled account.
    account->second.disabled = disabled;
    return true;
}

std::optional<UserAccount> IdentityService::user(const QString& uid) const
{
    const auto account = accounts_.find(uid);
    if (account == accounts_.end())
        return std::nullopt;
    // Returns a copy, so changing it does not affect the stored account.
    return account->second;
}

QString IdentityService::uidForEmail(const QString& email) const
{
    // Normalised the same way as on sign-up, so the caller may pass any case and surrounding
    // blanks.
    const QString normalized = email.trimmed().toLower();
    for (const auto& [uid, account] : accounts_) {
        if (account.email == normalized)
            return uid;
    }
    return {};
}

void IdentityService::setTokenLifetime(int seconds)
{
    // Applies to tokens issued afterwards. Zero or a negative value makes exp no later than iat,
    // so verifyIdToken() rejects such tokens at once.
    tokenLifetimeSec_ = seconds;
}

void IdentityService::setRecentLoginWindow(int seconds)
{
    recentLoginWindowSec_ = seconds;
}

QByteArray IdentityService::issueIdToken(const QString& uid)
{
    const auto account = accounts_.find(uid);
    if (account == accounts_.end())
        return {};
    // Signs with provider "password" and authTime now, whatever way the account signs in, and
    // records no refresh token; an unknown uid gives an empty array.
    return signIdToken(account->second, kPassword, nowSec());
}

// --- tokens ---------------------------------------------------------------------------------

std::optional<IdTokenClaims> IdentityService::verifyIdToken(const QByteArray& token) const
{
    // Only the signature, a non-empty user_id and exp are checked here; iss and aud are not read,
    // and validSinceSec is checked by resolve().
    const std::optional<QJsonObject> payload = signer_.verify(token);
    if (!payload)
        return std::nullopt;
    IdTokenClaims claims;
    claims.uid = payload->value("user_id").toString();
    claims.signInProvider = payload->value("firebase").toObject().value("sign_in_provider").toString();
    claims.issuedAt = payload->value("iat").toInteger();
    claims.expiresAt = payload->value("exp").toInteger();
    claims.authTime = payload->value("auth_time").toInteger();
    // A token is expired when its exp is at or before the current second.
    if (claims.uid.isEmpty() || claims.expiresAt <= nowSec())
        return std::nullopt;
    return claims;
}

IdentityService::Resolved IdentityService::resolve(const QJsonValue& idToken)
{
    // Turns an idToken value into the stored account and its claims, or into an error code:
    // INVALID_ID_TOKEN, USER_NOT_FOUND, or TOKEN_EXPIRED. The pointer refers into accounts_ and
    // stays valid until that account is erased.
    Resolved resolved;
    const std::optional<IdTokenClaims> claims = verifyIdToken(idToken.toString().toUtf8());
    if (!claims) {
        resolved.error = QStringLiteral("INVALID_ID_TOKEN");
        return resolved;
    }
    const auto account = accounts_.find(claims->uid);
    if (account == accounts_.end()) {
        resolved.error = QStringLiteral("USER_NOT_FOUND");
        return resolved;
    }
    // For example, with validSinceSec 1000 a token with iat 999 is rejected and one with iat 1000
    // is accepted.
    if (claims->issuedAt < account->second.validSinceSec) {
        resolved.error = QStringLiteral("TOKEN_EXPIRED");
        return resolved;
    }
    resolved.account = &account->second;
    resolved.claims = *claims;
    return resolved;
}

QByteArray IdentityService::signIdToken(const UserAccount& account, const QString& signInProvider,
                                        qint64 authTime) const
{
    // Each call stamps iat now and exp = iat + tokenLifetimeSec_; auth_time is passed in, so
    // refreshed tokens keep the time of the original sign-in.
    const qint64 issuedAt = nowSec();
    const QString project = QString::fromLatin1(Sandbox::kProjectId);
    QJsonObject identities;
    if (!account.email.isEmpty())
        identities.insert("email", QJsonArray{account.email});
    // The google.com identity lists the Google sub, which is the rawId stored in the link.
    if (const LinkedProvider* google = account.provider(kGoogle))
        identities.insert(kGoogle, QJsonArray{google->rawId});
    QJsonObject claims{
        {"iss", QStringLiteral("https://securetoken.google.com/") + project},
        {"aud", project},
        {"auth_time", authTime},
        {"user_id", account.uid},
        {"sub", account.uid},
        {"iat", issuedAt},
        {"exp", issuedAt + tokenLifetimeSec_},
        {"firebase", QJsonObject{{"identities", identities}, {"sign_in_provider", signInProvider}}}};
    // email and email_verified appear together, and only for accounts that have an email.
    if (!account.email.isEmpty()) {
        claims.insert("email", account.email);
        claims.insert("email_verified", account.emailVerified);
    }
    insertIfSet(claims, "name", account.displayName);
    insertIfSet(claims, "picture", account.photoUrl);
    return signer_.sign(claims);
}

QJsonObject IdentityService::issueSession(const UserAccount& account, const QString& signInProvider,
                                          qint64 authTime)
{
    // 48 random bytes in unpadded base64url after a fixed prefix; only the digest of the result is
    // kept.
    const QByteArray refreshToken = "AMf-" + RandomText::bytes(48).toBase64(QByteArray::Base64UrlEncoding |
                                                                            QByteArray::OmitTrailingEquals);
    refreshTokens_.insert(
        digestHex(refreshToken),
        RefreshRecord{account.uid, signInProvider, authTime, account.tokenGeneration, ++refreshSequence_});
    // Pruned right after the insert; the lowest sequence numbers go first, so the new token is the
    // last one to be dropped.
    dropOldestSessions(account.uid);
    return {{"idToken", QString::fromLatin1(signIdToken(account, signInProvider, authTime))},
            {"refreshToken", QString::fromLatin1(refreshToken)},
            {"expiresIn", QString::number(qMax(tokenLifetimeSec_, 0))}};
}

// A record is live while its account exists and the account's generation still matches the
// record's.
bool IdentityService::isLive(const RefreshRecord& record) const
{
    const auto account = accounts_.find(record.uid);
    return account != accounts_.end() && account->second.tokenGeneration == record.tokenGeneration;
}

void IdentityService::dropOldestSessions(const QString& uid)
{
    // Records of an older generation still count toward the cap. With a cap of N and N+2 records
    // for the uid, the two with the lowest sequence numbers are removed.
    QList<std::pair<quint64, QByteArray>> sessions;
    for (auto it = refreshTokens_.cbegin(); it != refreshTokens_.cend(); ++it) {
        if (it->uid == uid)
            sessions.append({it->sequence, it.key()});
    }
    if (sessions.size() <= kMaxRefreshTokensPerUser)
        return;
    // Pairs sort by sequence first, so the oldest sessions come first.
    std::sort(sessions.begin(), sessions.end());
    for (qsizetype i = 0; i < sessions.size() - kMaxRefreshTokensPerUser; ++i)
        refreshTokens_.remove(sessions[i].second);
}

// --- accounts store -------------------------------------------------------------------------

UserAccount* IdentityService::findByEmail(const QString& email)
{
    // Exact comparison, so callers pass the email already trimmed and lower-cased; the first match
    // in accounts_'s iteration order is returned.
    for (auto& [uid, account] : accounts_) {
        if (account.email == email)
            return &account;
    }
    return nullptr;
}

UserAccount* IdentityService::findByProvider(const QString& providerId, const QString& rawId)
{
    // For a Google link, rawId is the Google sub.
    for (auto& [uid, account] : accounts_) {
        const LinkedProvider* linked = account.provider(providerId);
        if (linked && linked->rawId == rawId)
            return &account;
    }
    return nullptr;
}

UserAccount& IdentityService::addAccount(UserAccount account)
{
    const QString uid = account.uid;
    // insert_or_assign replaces any account with the same uid; the returned reference points into
    // accounts_, not at the moved-from argument.
    return accounts_.insert_or_assign(uid, std::move(account)).first->second;
}

QJsonArray IdentityService::providerUserInfo(const UserAccount& account) const
{
    QJsonArray out;
    for (const auto& linked : account.providers) {
        QJsonObject entry{
            {"providerId", linked.providerId}, {"rawId", linked.rawId}, {"federatedId", linked.rawId}};
        insertIfSet(entry, "email", linked.email);
        insertIfSet(entry, "displayName", linked.displayName);
        insertIfSet(entry, "photoUrl", linked.photoUrl);
        out.append(entry);
    }
    return out;
}

QJsonObject IdentityService::userInfo(const UserAccount& account) const
{
    QJsonObject info{{"localId", account.uid},
                     {"emailVerified", account.emailVerified},
                     {"providerUserInfo", providerUserInfo(account)},
                     {"validSince", QString::number(account.validSinceSec)},
                     {"disabled", account.disabled},
                     {"createdAt", QString::number(account.createdAtMs)}};
    insertIfSet(info, "email", account.email);
    insertIfSet(info, "displayName", account.displayName);
    insertIfSet(info, "photoUrl", account.photoUrl);
    if (account.lastLoginAtMs > 0)
        info.insert("lastLoginAt", QString::number(account.lastLoginAtMs));
    if (!account.passwordHash.isEmpty()) {
        info.insert("passwordHash", QString(kRedactedHash));
        // passwordUpdatedAt is written as a JSON number, while createdAt and lastLoginAt are
        // strings.
        info.insert("passwordUpdatedAt", double(account.passwordUpdatedAtMs));
    }
    return info;
}

// --- state ----------------------------------------------------------------------------------

QJsonObject IdentityService::saveState() const
{
    // Refresh records are saved under their digests, so a restored sandbox accepts the tokens
    // clients already hold, and records that are no longer live are left out. 64-bit values are
    // written as strings so that they stay exact.
    QJsonArray users;
    for (const auto& [uid, account] : accounts_)
        users.append(account.toJson());
    QJsonObject sessions;
    for (auto it = refreshTokens_.cbegin(); it != refreshTokens_.cend(); ++it) {
        if (!isLive(*it))
            continue;
        sessions.insert(QString::fromLatin1(it.key()),
                        QJsonObject{{"uid", it->uid},
                                    {"signInProvider", it->signInProvider},
                                    {"authTime", QString::number(it->authTime)},
                                    {"tokenGeneration", it->tokenGeneration},
                                    {"sequence", QString::number(it->sequence)}});
    }
    return {{"users", users}, {"refreshTokenDigests", sessions}};
}

void IdentityService::loadState(const QJsonObject& state)
{
    // Adds to what is already stored rather than clearing it first; a saved user whose uid already
    // exists replaces that account.
    for (const auto& entry : state.value("users").toArray()) {
        UserAccount account = UserAccount::fromJson(entry.toObject());
        // Entries without a uid are skipped.
        if (!account.uid.isEmpty())
            addAccount(std::move(account));
    }
    const QJsonObject sessions = state.value("refreshTokenDigests").toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        const QJsonObject record = it.value().toObject();
        const RefreshRecord loaded{record.value("uid").toString(), record.value("signInProvider").toString(),
                                   record.value("authTime").toString().toLongLong(),
                                   record.value("tokenGeneration").toInt(),
                                   record.value("sequence").toString().toULongLong()};
        // Users are loaded before sessions so that isLive() can check each session against its
        // account.
        if (!isLive(loaded))
            continue;
        refreshTokens_.insert(it.key().toLatin1(), loaded);
        // refreshSequence_ resumes after the highest loaded sequence, so new sessions sort after
        // restored ones.
        refreshSequence_ = std::max(refreshSequence_, loaded.sequence);
    }
    // Applies the per-user cap again to the merged sessions.
    for (const auto& [uid, account] : accounts_)
        dropOldestSessions(uid);
}

void IdentityService::reset()
{
    // As a restarted process does: ID tokens issued before are no longer accepted (clients refresh).
    signer_ = TokenSigner();
    accounts_.clear();
    refreshTokens_.clear();
    refreshSequence_ = 0;
    // Lifetime and login window go back to their defaults along with the cleared accounts and
    // sessions.
    tokenLifetimeSec_ = kDefaultTokenLifetimeSec;
    recentLoginWindowSec_ = kDefaultRecentLoginWindowSec;
}

} // namespace velantis::sandbox

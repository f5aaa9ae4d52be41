/*
 * Drives the sandbox identity service through its HTTP accounts operations and its token endpoint,
 * and sometimes calls it directly. Each test gets a fresh sandbox and HTTP client from
 * SandboxHttpTest, plus a pointer to the IdentityService. That pointer is used to create users and
 * to change the disabled flag, the recent-login window and the token lifetime. Token claims are
 * read by decoding the payload without checking the signature. Forged, unsigned and foreign tokens
 * are built here to show that both verifyIdToken and the endpoints refuse them. Error answers are
 * compared against exact message strings.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include "sandbox_http_test.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::HttpResult;
using test::SandboxHttp;
using test::Session;

// Reads a JWT's claims without checking its signature. Anything that does not split into three
// dot-separated parts gives an empty object, and so does a payload that is not a JSON object. A
// missing claim then reads as an empty string or zero in the assertions.
QJsonObject jwtPayload(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

// Builds a token with alg none and an empty signature. The trailing dot is kept so the token still
// has three parts; it then fails on its signature rather than on its shape.
QString unsignedJwt(const QJsonObject& claims)
{
    const auto encode = [](const QJsonObject& object) {
        return QJsonDocument(object)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode({{"alg", "none"}, {"typ", "JWT"}}) + '.' + encode(claims) + '.');
}

class IdentityServiceTest : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        identity = sandbox->service<IdentityService>();
        ASSERT_NE(identity, nullptr);
    }

    // Signs the claims with the Google page's key, so the identity service takes them as a
    // credential the page issued. The signed token is percent-encoded inside the postBody form.
    HttpResult googleSignIn(const QJsonObject& claims)
    {
        const QString postBody = QStringLiteral("id_token=%1&providerId=google.com")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(
                                         GoogleAuthorizationService::signIdToken(claims))));
        return http->accounts("signInWithIdp", {{"postBody", postBody},
                                                {"requestUri", "http://localhost"},
                                                {"returnSecureToken", true},
                                                {"returnIdpCredential", true}});
    }

    IdentityService* identity = nullptr;
};

// Follows one password account through its whole life: sign-up, password sign-in, lookup, rename,
// refresh by form and by JSON, and delete. After the delete, every earlier credential fails.
TEST_F(IdentityServiceTest, PasswordAccountLifecycle)
{
    const HttpResult signUp = http->accounts(
        "signUp", {{"email", "Ada@Example.org"}, {"password", "s3cret-pw"}, {"returnSecureToken", true}});
    ASSERT_EQ(signUp.status, 200) << signUp.body.toStdString();
    const QString uid = signUp.json().value("localId").toString();
    EXPECT_FALSE(uid.isEmpty());
    // The address is stored in lower case, which is why the later calls use the lower-case form.
    EXPECT_EQ(signUp.json().value("email").toString(), "ada@example.org");
    EXPECT_EQ(signUp.json().value("expiresIn").toString(), "3600");
    const QJsonObject claims = jwtPayload(signUp.json().value("idToken").toString());
    EXPECT_EQ(claims.value("user_id").toString(), uid);
    EXPECT_EQ(claims.value("sub").toString(), uid);
    // The token's lifetime, exp minus iat, equals the 3600 seconds reported as expiresIn.
    EXPECT_EQ(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 3600);
    EXPECT_EQ(claims.value("firebase").toObject().value("sign_in_provider").toString(), "password");

    const HttpResult signIn = http->accounts(
        "signInWithPassword",
        {{"email", "ada@example.org"}, {"password", "s3cret-pw"}, {"returnSecureToken", true}});
    ASSERT_EQ(signIn.status, 200);
    EXPECT_EQ(signIn.json().value("localId").toString(), uid);
    EXPECT_TRUE(signIn.json().value("registered").toBool());
    const QString idToken = signIn.json().value("idToken").toString();
    const QString refreshToken = signIn.json().value("refreshToken").toString();

    const HttpResult lookup = http->accounts("lookup", {{"idToken", idToken}});
    ASSERT_EQ(lookup.status, 200);
    const QJsonObject user = lookup.json().value("users").toArray().first().toObject();
    EXPECT_EQ(user.value("localId").toString(), uid);
    // toBool(true) falls back to true, so a field that is missing fails these checks instead of
    // passing as false.
    EXPECT_FALSE(user.value("emailVerified").toBool(true));
    EXPECT_FALSE(user.value("disabled").toBool(true));
    // createdAt is milliseconds since the epoch (13 digits) and validSince is seconds (10 digits).
    // Both are sent as strings, while passwordUpdatedAt is a number.
    EXPECT_TRUE(QRegularExpression("\\A\\d{13}\\z").match(user.value("createdAt").toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression("\\A\\d{10}\\z").match(user.value("validSince").toString()).hasMatch());
    EXPECT_TRUE(user.value("passwordUpdatedAt").isDouble());
    EXPECT_FALSE(user.value("passwordHash").toString().contains("s3cret"));
    const QJsonObject provider = user.value("providerUserInfo").toArray().first().toObject();
    EXPECT_EQ(provider.value("providerId").toString(), "password");
    EXPECT_EQ(provider.value("email").toString(), "ada@example.org");

    const HttpResult rename = http->accounts(
        "update", {{"idToken", idToken}, {"displayName", "Ada L."}, {"returnSecureToken", true}});
    ASSERT_EQ(rename.status, 200);
    EXPECT_EQ(rename.json().value("displayName").toString(), "Ada L.");
    // A rename sent with returnSecureToken still gets no new id token. Only a password change
    // issues new tokens, as the password-change test shows.
    EXPECT_FALSE(rename.json().contains("idToken"));

    // The token endpoint takes a form and JSON alike and answers in snake_case.
    const HttpResult byForm = http->refresh(refreshToken);
    const HttpResult byJson = http->send(
        "POST", "/securetoken.googleapis.com/v1/token?key=k",
        QJsonDocument(QJsonObject{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}})
            .toJson());
    // Both requests must get the same snake_case answer. The refresh token comes back unchanged,
    // access_token equals id_token, and the new id token carries the renamed display name. This
    // shows that a refresh reads the user's current record.
    for (const HttpResult& refreshed : {byForm, byJson}) {
        ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
        const QJsonObject answer = refreshed.json();
        EXPECT_EQ(answer.value("user_id").toString(), uid);
        EXPECT_EQ(answer.value("token_type").toString(), "Bearer");
        EXPECT_EQ(answer.value("expires_in").toString(), "3600");
        EXPECT_EQ(answer.value("refresh_token").toString(), refreshToken);
        EXPECT_EQ(answer.value("access_token"), answer.value("id_token"));
        EXPECT_EQ(jwtPayload(answer.value("id_token").toString()).value("name").toString(), "Ada L.");
        EXPECT_FALSE(answer.contains("idToken"));
    }

    // Once the account is deleted, the old id token and refresh token still parse but find no
    // user, and the address is no longer known to password sign-in.
    ASSERT_EQ(http->accounts("delete", {{"idToken", idToken}}).status, 200);
    EXPECT_EQ(http->accounts("lookup", {{"idToken", idToken}}).errorMessage(), "USER_NOT_FOUND");
    EXPECT_EQ(http->refresh(refreshToken).errorMessage(), "USER_NOT_FOUND");
    EXPECT_EQ(http->accounts("signInWithPassword", {{"email", "ada@example.org"}, {"password", "s3cret-pw"}})
                  .errorMessage(),
              "EMAIL_NOT_FOUND");
}

// Every error is a 400 whose body repeats the code and puts the same message both in message and
// in the first entry of errors. The cases cover duplicate addresses in any case, passwords under 6
// characters, malformed addresses, a wrong password, a disabled user, bad id tokens, an unknown
// address for password reset and a Google credential without sub.
TEST_F(IdentityServiceTest, ErrorsCarryTheServiceMessageStrings)
{
    ASSERT_FALSE(identity->createUser("taken@example.org", "secret1").isEmpty());
    const QString disabled = identity->createUser("off@example.org", "secret1");
    identity->setUserDisabled(disabled, true);
    // A page-signed Google token with an email but no sub. It is put into postBody without
    // percent-encoding, which works because base64url text and dots need none.
    const QString googleWithoutSubject =
        QStringLiteral("id_token=%1&providerId=google.com")
            .arg(QString::fromLatin1(GoogleAuthorizationService::signIdToken({{"email", "g@example.org"}})));

    struct Case {
        const char* operation;
        QJsonObject body;
        QString message;
    };
    const QList<Case> cases{
        {"signUp", {{"email", "taken@example.org"}, {"password", "another1"}}, "EMAIL_EXISTS"},
        {"signUp", {{"email", "TAKEN@example.org"}, {"password", "another1"}}, "EMAIL_EXISTS"},
        {"signUp",
         {{"email", "new@example.org"}, {"password", "12345"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"signUp", {{"email", "not-an-email"}, {"password", "secret1"}}, "INVALID_EMAIL"},
        {"signInWithPassword", {{"email", "nobody@example.org"}, {"password", "secret1"}}, "EMAIL_NOT_FOUND"},
        {"signInWithPassword",
         {{"email", "taken@example.org"}, {"password", "wrong-pw"}},
         "INVALID_PASSWORD"},
        {"signInWithPassword", {{"email", "off@example.org"}, {"password", "secret1"}}, "USER_DISABLED"},
        {"lookup", {{"idToken", "not.a.token"}}, "INVALID_ID_TOKEN"},
        {"update", {{"idToken", ""}, {"displayName", "x"}}, "INVALID_ID_TOKEN"},
        {"delete", {{"idToken", "garbage"}}, "INVALID_ID_TOKEN"},
        {"sendOobCode",
         {{"requestType", "PASSWORD_RESET"}, {"email", "nobody@example.org"}},
         "EMAIL_NOT_FOUND"},
        {"signInWithIdp",
         {{"postBody", googleWithoutSubject}, {"requestUri", "http://localhost"}},
         "INVALID_IDP_RESPONSE : the Google credential has no sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation + (" → " + c.message.toStdString()));
        const HttpResult result = http->accounts(c.operation, c.body);
        EXPECT_EQ(result.status, 400);
        const QJsonObject error = result.json().value("error").toObject();
        EXPECT_EQ(error.value("code").toInt(), 400);
        EXPECT_EQ(error.value("message").toString(), c.message);
        EXPECT_EQ(error.value("errors").toArray().first().toObject().value("message").toString(), c.message);
    }

    struct TokenCase {
        QByteArray body;
        QString message;
    };
    // Token endpoint errors for an unknown refresh token, a grant type other than refresh_token,
    // and a missing refresh token. They are sent as a form with its content type given explicitly.
    const QList<TokenCase> tokenCases{
        {"grant_type=refresh_token&refresh_token=AMf-unknown", "INVALID_REFRESH_TOKEN"},
        {"grant_type=authorization_code&refresh_token=x", "INVALID_GRANT_TYPE"},
        {"grant_type=refresh_token", "MISSING_REFRESH_TOKEN"},
    };
    for (const TokenCase& c : tokenCases) {
        SCOPED_TRACE(c.body.toStdString());
        const HttpResult result = http->send("POST", "/securetoken.googleapis.com/v1/token?key=k", c.body,
                                             {{"Content-Type", "application/x-www-form-urlencoded"}});
        EXPECT_EQ(result.status, 400);
        EXPECT_EQ(result.errorMessage(), c.message);
    }
}

// On both hosts, a request whose path has no key parameter and that has no key header gets 403
// with PERMISSION_DENIED. An X-Goog-Api-Key header with any value is enough to pass.
TEST_F(IdentityServiceTest, MissingApiKeyIsRefusedAndAnyKeyAccepted)
{
    const QByteArray body = R"({"email":"a@example.org","password":"secret1"})";
    for (const char* path :
         {"/identitytoolkit.googleapis.com/v1/accounts:signUp", "/securetoken.googleapis.com/v1/token"}) {
        SCOPED_TRACE(path);
        const HttpResult result = http->send("POST", path, body);
        EXPECT_EQ(result.status, 403);
        EXPECT_EQ(result.errorMessage(), "The request is missing a valid API key.");
        EXPECT_EQ(result.errorStatus(), "PERMISSION_DENIED");
    }
    const HttpResult withHeader =
        http->send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp", body,
                   {{"Content-Type", "application/json"}, {"X-Goog-Api-Key", "anything"}});
    EXPECT_EQ(withHeader.status, 200) << withHeader.body.toStdString();
}

TEST_F(IdentityServiceTest, PasswordChangeIssuesNewTokensAndRevokesOlderRefreshTokens)
{
    // Two sessions of one account, so both refresh tokens were issued before the password change.
    const Session before = http->signUp("bo@example.org", "first-pw");
    const Session other = http->signIn("bo@example.org", "first-pw");

    // A password under 6 characters is refused and changes nothing, so before.idToken still works
    // for the change that follows.
    EXPECT_EQ(http->accounts("update", {{"idToken", before.idToken}, {"password", "short"}}).errorMessage(),
              "WEAK_PASSWORD : Password should be at least 6 characters");

    const HttpResult changed = http->accounts(
        "update", {{"idToken", before.idToken}, {"password", "second-pw"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    const QString newRefresh = changed.json().value("refreshToken").toString();
    EXPECT_FALSE(changed.json().value("idToken").toString().isEmpty());
    EXPECT_EQ(changed.json().value("expiresIn").toString(), "3600");

    // Every refresh token issued before the change now reports TOKEN_EXPIRED, while the one
    // returned by the update still refreshes.
    EXPECT_EQ(http->refresh(before.refreshToken).errorMessage(), "TOKEN_EXPIRED");
    EXPECT_EQ(http->refresh(other.refreshToken).errorMessage(), "TOKEN_EXPIRED");
    EXPECT_EQ(http->refresh(newRefresh).status, 200);
    EXPECT_EQ(http->accounts("signInWithPassword", {{"email", "bo@example.org"}, {"password", "first-pw"}})
                  .errorMessage(),
              "INVALID_PASSWORD");
    EXPECT_FALSE(http->signIn("bo@example.org", "second-pw").idToken.isEmpty());
}

TEST_F(IdentityServiceTest, SensitiveChangesNeedARecentSignIn)
{
    const Session signedUp = http->signUp("cy@example.org", "secret1");
    // With a negative window, no sign-in counts as recent, so every sensitive change asks for a
    // new login.
    identity->setRecentLoginWindow(-1);
    EXPECT_EQ(
        http->accounts("update", {{"idToken", signedUp.idToken}, {"password", "secret2"}}).errorMessage(),
        "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    EXPECT_EQ(http->accounts("delete", {{"idToken", signedUp.idToken}}).errorMessage(),
              "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    // A display-name change is not sensitive and still succeeds, and the user survives the delete
    // that was refused.
    EXPECT_EQ(http->accounts("update", {{"idToken", signedUp.idToken}, {"displayName", "Cy"}}).status, 200);
    EXPECT_TRUE(identity->user(signedUp.uid).has_value());
}

// Disabling blocks refresh with USER_DISABLED. The refresh token itself is not revoked and works
// again once the user is enabled.
TEST_F(IdentityServiceTest, DisabledAccountCannotRefreshUntilEnabled)
{
    const Session signedUp = http->signUp("di@example.org", "secret1");
    ASSERT_TRUE(identity->setUserDisabled(signedUp.uid, true));
    EXPECT_EQ(http->refresh(signedUp.refreshToken).errorMessage(), "USER_DISABLED");
    ASSERT_TRUE(identity->setUserDisabled(signedUp.uid, false));
    EXPECT_EQ(http->refresh(signedUp.refreshToken).status, 200);
}

// The first sign-in with a sub creates a user with a lower-cased email, profile fields taken from
// the claims, isNewUser set, and rawUserInfo holding exactly the claims. A second sign-in with the
// same sub returns the same localId and leaves out isNewUser.
TEST_F(IdentityServiceTest, GoogleSignInCreatesThenReusesTheAccount)
{
    const QJsonObject claims{{"sub", "g-77"},
                             {"email", "Gi@Example.org"},
                             {"email_verified", true},
                             {"name", "Gi Ng"},
                             {"picture", "https://example.org/gi.png"},
                             {"nonce", "n-1"}};
    const HttpResult first = googleSignIn(claims);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const QJsonObject answer = first.json();
    EXPECT_EQ(answer.value("providerId").toString(), "google.com");
    EXPECT_EQ(answer.value("federatedId").toString(), "https://accounts.google.com/g-77");
    EXPECT_EQ(answer.value("email").toString(), "gi@example.org");
    EXPECT_TRUE(answer.value("emailVerified").toBool());
    EXPECT_EQ(answer.value("displayName").toString(), "Gi Ng");
    EXPECT_EQ(answer.value("photoUrl").toString(), "https://example.org/gi.png");
    EXPECT_TRUE(answer.value("isNewUser").toBool());
    // rawUserInfo is a JSON string, not an object, so it is parsed before being compared with the
    // claims.
    EXPECT_EQ(QJsonDocument::fromJson(answer.value("rawUserInfo").toString().toUtf8()).object(), claims);
    EXPECT_EQ(
        jwtPayload(answer.value("idToken").toString()).value("firebase").toObject().value("sign_in_provider"),
        "google.com");

    const HttpResult lookup = http->accounts("lookup", {{"idToken", answer.value("idToken")}});
    const QJsonObject provider = lookup.json()
                                     .value("users")
                                     .toArray()
                                     .first()
                                     .toObject()
                                     .value("providerUserInfo")
                                     .toArray()
                                     .first()
                                     .toObject();
    EXPECT_EQ(provider.value("providerId").toString(), "google.com");
    EXPECT_EQ(provider.value("rawId").toString(), "g-77");

    const HttpResult again = googleSignIn(claims);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json().value("localId"), answer.value("localId"));
    EXPECT_FALSE(again.json().contains("isNewUser"));
}

// A Google credential naming an existing password account's address is handled in two ways. If the
// address is unverified, the answer asks for confirmation and carries no token. If it is verified,
// the credential signs in to that same uid and the old password stops working.
TEST_F(IdentityServiceTest, GoogleAddressOfAPasswordAccount)
{
    const QString uid = identity->createUser("pa@example.org", "secret1");
    const HttpResult unverified =
        googleSignIn({{"sub", "g-1"}, {"email", "pa@example.org"}, {"email_verified", false}});
    ASSERT_EQ(unverified.status, 200);
    EXPECT_TRUE(unverified.json().value("needConfirmation").toBool());
    EXPECT_FALSE(unverified.json().contains("idToken"));

    // A verified Google address takes the account over; the unverified password goes.
    const HttpResult verified =
        googleSignIn({{"sub", "g-1"}, {"email", "pa@example.org"}, {"email_verified", true}});
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.json().value("localId").toString(), uid);
    EXPECT_FALSE(verified.json().value("idToken").toString().isEmpty());
    EXPECT_EQ(http->accounts("signInWithPassword", {{"email", "pa@example.org"}, {"password", "secret1"}})
                  .errorMessage(),
              "INVALID_PASSWORD");
}

TEST_F(IdentityServiceTest, OnlyUnexpiredTokensSignedByThisInstanceAreAccepted)
{
    const Session signedUp = http->signUp("tk@example.org", "secret1");
    ASSERT_TRUE(identity->verifyIdToken(signedUp.idToken.toUtf8()).has_value());

    // Only the payload is replaced, so the header and the original signature no longer match what
    // they sign.
    QStringList parts = signedUp.idToken.split(QLatin1Char('.'));
    QJsonObject claims = jwtPayload(signedUp.idToken);
    claims.insert("user_id", "someone-else");
    parts[1] =
        QString::fromLatin1(QJsonDocument(claims)
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString forged = parts.join(QLatin1Char('.'));

    // The second sandbox's IdentityService issues this token for the same address, and this
    // instance must not verify it.
    auto otherSandbox = Sandbox::createDefault();
    const QString foreign = QString::fromLatin1(otherSandbox->service<IdentityService>()->issueIdToken(
        otherSandbox->service<IdentityService>()->createUser("tk@example.org", "secret1")));

    // A negative lifetime issues tokens that have already expired. expiresIn then reports 0 rather
    // than a negative number.
    identity->setTokenLifetime(-1);
    const HttpResult expiredSignIn =
        http->accounts("signInWithPassword", {{"email", "tk@example.org"}, {"password", "secret1"}});
    EXPECT_EQ(expiredSignIn.json().value("expiresIn").toString(), "0");
    const QString expired = expiredSignIn.json().value("idToken").toString();

    // Four tokens are tried: a forged payload, a token from the other sandbox, an expired token
    // and an unsigned copy of a valid payload. Each one fails both direct verification and lookup,
    // with INVALID_ID_TOKEN.
    for (const QString& token : {forged, foreign, expired, unsignedJwt(jwtPayload(signedUp.idToken))}) {
        EXPECT_FALSE(identity->verifyIdToken(token.toUtf8()).has_value());
        EXPECT_EQ(http->accounts("lookup", {{"idToken", token}}).errorMessage(), "INVALID_ID_TOKEN");
    }
}

// The saved state must contain neither the plain password nor a refresh token, yet it still holds
// the account's address.
TEST_F(IdentityServiceTest, SavedStateHoldsNeitherPasswordsNorTokens)
{
    const Session signedUp = http->signUp("st@example.org", "plain-text-pw");
    const QByteArray state = QJsonDocument(identity->saveState()).toJson();
    EXPECT_FALSE(state.contains("plain-text-pw"));
    EXPECT_FALSE(state.contains(signedUp.refreshToken.toUtf8()));
    EXPECT_TRUE(state.contains("st@example.org"));
}

} // namespace
} // namespace velantis::sandbox

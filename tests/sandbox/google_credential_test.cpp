// accounts:signInWithIdp takes only Google credentials that the sandbox's own Google page signed: an
// unsigned or foreign token naming a password account's address must not take that account over.
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include "sandbox_http_test.h"
#include "support/run_task.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/token_signer.h"

namespace velantis::sandbox {
namespace {

// Encodes one token segment as compact JSON in unpadded base64url. Hand-built tokens then split on
// dots exactly as signed ones do.
QByteArray part(const QJsonObject& object)
{
    return QJsonDocument(object)
        .toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

class GoogleCredential : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        // The password account on kVictim must exist before any Google sign-in, so that each
        // refused token can afterwards be checked against that account.
        ASSERT_FALSE(sandbox->service<IdentityService>()->createUser(kVictim, "victim-pw1").isEmpty());
    }

    // Sends the token as the Google credential through signInWithIdp. The token is percent-encoded
    // inside the postBody form string so that it parses back unchanged.
    test::HttpResult signIn(const QByteArray& idToken)
    {
        const QString postBody =
            QString::fromLatin1("id_token=" + QUrl::toPercentEncoding(idToken) + "&providerId=google.com");
        return http->accounts(
            "signInWithIdp",
            {{"postBody", postBody}, {"requestUri", "http://localhost"}, {"returnSecureToken", true}});
    }

    static constexpr const char* kVictim = "victim@example.org";
    // Claims that name kVictim's address under a different sub, with the address marked verified.
    // GoogleAddressOfAPasswordAccount in the identity tests shows that a page-signed token like
    // this takes such an account over, so here only the signature check stands between these
    // claims and the account.
    const QJsonObject claims{{"sub", "attacker-1"}, {"email", kVictim}, {"email_verified", true}};
};

TEST_F(GoogleCredential, TokensThePageDidNotSignAreRefusedAndTheAccountKeepsItsPassword)
{
    // Splits a page-signed token into header, payload and signature, so that cases can reuse the
    // genuine signature under altered parts.
    const QList<QByteArray> signedToken = GoogleAuthorizationService::signIdToken(claims).split('.');
    ASSERT_EQ(signedToken.size(), 3);
    const QByteArray& signature = signedToken[2];
    QJsonObject otherAddress = claims;
    otherAddress.insert("email", "someone.else@example.org");
    // An exp of 1000 seconds after the epoch lies far in the past, so this token carries a valid
    // page signature and is refused only for expiry.
    QJsonObject expired = claims;
    expired.insert("exp", 1000);
    // Each case fails for one reason: no algorithm, a key other than the page's, a payload changed
    // under the page's signature, a header switched to none with the signature kept, or expiry.
    const struct {
        const char* name;
        QByteArray token;
    } cases[] = {
        {"alg none", part({{"alg", "none"}, {"typ", "JWT"}}) + '.' + part(claims) + '.'},
        {"another key", TokenSigner().sign(claims)},
        {"payload changed under the page's signature",
         signedToken[0] + '.' + part(otherAddress) + '.' + signature},
        {"header says none, page's signature kept",
         part({{"alg", "none"}}) + '.' + signedToken[1] + '.' + signature},
        {"expired", GoogleAuthorizationService::signIdToken(expired)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::HttpResult result = signIn(c.token);
        EXPECT_EQ(result.status, 400);
        EXPECT_TRUE(result.errorMessage().startsWith("INVALID_IDP_RESPONSE : "))
            << result.errorMessage().toStdString();
        EXPECT_FALSE(result.json().contains("idToken"));
    }
    // After all the refusals, the original password still signs in to kVictim's uid, and no
    // google.com provider has been linked to the account.
    EXPECT_EQ(http->signIn(kVictim, "victim-pw1").uid,
              sandbox->service<IdentityService>()->uidForEmail(kVictim));
    EXPECT_FALSE(sandbox->service<IdentityService>()
                     ->user(sandbox->service<IdentityService>()->uidForEmail(kVictim))
                     ->provider("google.com"));
}

// A token made by idTokenFor, which the page itself uses, is accepted. federatedId is the Google
// accounts prefix followed by the account's sub.
TEST_F(GoogleCredential, TheTokenThePageIssuesSignsIn)
{
    GoogleTestAccount account;
    account.sub = "g-page-1";
    account.email = "page.user@example.org";
    const test::HttpResult result = signIn(GoogleAuthorizationService::idTokenFor(account, "client", "n1"));
    ASSERT_EQ(result.status, 200) << result.body.toStdString();
    EXPECT_EQ(result.json().value("email").toString(), "page.user@example.org");
    EXPECT_EQ(result.json().value("federatedId").toString(), "https://accounts.google.com/g-page-1");
}

} // namespace
} // namespace velantis::sandbox

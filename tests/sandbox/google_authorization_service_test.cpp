// The stand-in Google authorisation page: what it redirects to, and the requests it refuses.
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/token_signer.h"

namespace velantis::sandbox {
namespace {

using velantis::test::runTask;

// Builds a GET to the page's authorise path from name/value pairs. Each value is percent-encoded
// before it joins the query, so spaces in values such as the response type and scope survive. The
// URL is rebuilt from the path and the fully encoded query, so the request carries the same
// parameters both as a parsed query and in its URL.
LocalHttpRequest authorisation(const QList<QPair<QString, QString>>& parameters)
{
    LocalHttpRequest request;
    request.method = "GET";
    request.path = GoogleAuthorizationService::kAuthorizePath;
    for (const auto& [name, value] : parameters)
        request.query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    request.url =
        QUrl("http://127.0.0.1:1" + request.path + "?" + request.query.toString(QUrl::FullyEncoded));
    return request;
}

// The parameter set the page accepts. The refusal test drops or replaces one entry at a time, so
// each entry must be valid on its own for a single change to be the only cause of a refusal.
const QList<QPair<QString, QString>> kValid{{"client_id", "velantis-sandbox"},
                                            {"redirect_uri", "http://localhost:9298"},
                                            {"response_type", "id_token token"},
                                            {"scope", "email profile openid"},
                                            {"nonce", "n0nce123"},
                                            {"prompt", "select_account"}};

// Header names are compared without regard to case, as HTTP treats them. The first match wins, and
// an absent header gives an empty array, which the refusal test checks for.
QByteArray header(const LocalHttpResponse& response, const QByteArray& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A valid request gets a 302 whose Location is the redirect URI with the tokens in the fragment
// rather than the query. The id token's claims come from the account set on the service, plus the
// request's nonce and its client id as the audience.
TEST(GoogleAuthorizationService, RedirectsWithTokensForTheTestAccount)
{
    auto sandbox = Sandbox::createDefault();
    auto* service = sandbox->service<GoogleAuthorizationService>();
    ASSERT_NE(service, nullptr);
    GoogleTestAccount account;
    account.sub = "g-42";
    account.email = "lan@example.org";
    account.name = "Lan";
    service->setAccount(account);

    const LocalHttpResponse response = runTask(service->handle(authorisation(kValid)));
    ASSERT_EQ(response.status, 302);
    const QUrl location(QString::fromLatin1(header(response, "Location")));
    EXPECT_EQ(location.adjusted(QUrl::RemoveFragment).toString(), "http://localhost:9298");
    // The fragment is read in its encoded form so that QUrlQuery decodes each value exactly once.
    const QUrlQuery fragment(location.fragment(QUrl::FullyEncoded));
    EXPECT_TRUE(fragment.queryItemValue("access_token").startsWith("ya29.sandbox."));
    EXPECT_EQ(fragment.queryItemValue("token_type"), "Bearer");
    const std::optional<QJsonObject> claims =
        TokenSigner::decodePayload(fragment.queryItemValue("id_token").toLatin1());
    ASSERT_TRUE(claims.has_value());
    EXPECT_EQ(claims->value("nonce").toString(), "n0nce123");
    EXPECT_EQ(claims->value("sub").toString(), "g-42");
    EXPECT_EQ(claims->value("email").toString(), "lan@example.org");
    EXPECT_EQ(claims->value("name").toString(), "Lan");
    EXPECT_EQ(claims->value("aud").toString(), "velantis-sandbox");
    // Each handled request is recorded. reset below clears that record and also brings back a
    // default-constructed account.
    EXPECT_EQ(service->requests().size(), 1);

    service->reset();
    EXPECT_EQ(service->account().email, GoogleTestAccount().email);
    EXPECT_TRUE(service->requests().isEmpty());
}

// Each case changes exactly one parameter of kValid, or leaves it out when the value is null.
// Every case must get 400 and no Location header, so a refused request is never redirected
// anywhere.
TEST(GoogleAuthorizationService, RefusesRequestsItCannotServe)
{
    const struct {
        const char* name;
        const char* parameter;
        const char* value; // nullptr: left out
    } cases[] = {
        {"no client id", "client_id", nullptr},
        {"redirect to another machine", "redirect_uri", "http://evil.example:9298"},
        {"https redirect", "redirect_uri", "https://localhost:9298"},
        {"redirect without port", "redirect_uri", "http://localhost"},
        {"code flow", "response_type", "code"},
        {"no nonce", "nonce", nullptr},
    };
    GoogleAuthorizationService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QString, QString>> parameters;
        // Walking kValid keeps its order and its other entries, so only the named parameter
        // differs from the accepted request.
        for (const auto& [name, value] : kValid) {
            if (name != QLatin1String(c.parameter))
                parameters.append({name, value});
            else if (c.value)
                parameters.append({name, QString::fromLatin1(c.value)});
        }
        const LocalHttpResponse response = runTask(service.handle(authorisation(parameters)));
        EXPECT_EQ(response.status, 400);
        EXPECT_TRUE(header(response, "Location").isEmpty());
    }
}

} // namespace
} // namespace velantis::sandbox

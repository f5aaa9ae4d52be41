/*
 * Checks that AuthErrorCodes turns the server's error messages, and failed HTTP responses, into
 * client error codes. The table gives each server message with the code expected from
 * fromServerMessage, and the exception from exceptionFor must carry the same code. Several server
 * messages share one code, such as user-token-expired. The second test feeds whole responses to
 * fromResponse, where the kind of transport failure is weighed before any status or body.
 */
#include <gtest/gtest.h>

#include "platform/auth_error_codes.h"

namespace velantis {
namespace {

// One table row: serverMessage is read as UTF-8 and clientCode as Latin-1.
struct MessageCase {
    const char* serverMessage;
    const char* clientCode;
};

class AuthErrorCodesTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(AuthErrorCodesTable, ServerMessageMapsToClientCode)
{
    // Each row is checked twice. The plain mapping and the exception built from the same message
    // must agree on the code, and the exception must also give a non-empty message and a printed
    // form that starts with "Exception: ".
    const MessageCase c = GetParam();
    EXPECT_EQ(AuthErrorCodes::fromServerMessage(QString::fromUtf8(c.serverMessage)),
              QString::fromLatin1(c.clientCode));
    const AuthException error = AuthErrorCodes::exceptionFor(QString::fromUtf8(c.serverMessage));
    EXPECT_EQ(error.code(), QString::fromLatin1(c.clientCode));
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_TRUE(error.printed().startsWith("Exception: "));
}

// A text after " : " does not change the code: "WEAK_PASSWORD : Password should…" gives
// weak-password. An upper-case code with no entry is expected lower-cased with hyphens, so
// "MISSING_PASSWORD" gives missing-password. Prose and the empty message both give internal-error.
INSTANTIATE_TEST_SUITE_P(
    Table, AuthErrorCodesTable,
    ::testing::Values(
        MessageCase{"EMAIL_EXISTS", "email-already-in-use"}, MessageCase{"EMAIL_NOT_FOUND", "user-not-found"},
        MessageCase{"INVALID_PASSWORD", "wrong-password"},
        MessageCase{"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        MessageCase{"USER_DISABLED", "user-disabled"},
        MessageCase{"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
        MessageCase{"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
        MessageCase{"INVALID_EMAIL", "invalid-email"},
        MessageCase{"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
        MessageCase{"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
        MessageCase{"TOKEN_EXPIRED", "user-token-expired"},
        MessageCase{"INVALID_ID_TOKEN", "invalid-user-token"},
        MessageCase{"USER_NOT_FOUND", "user-token-expired"},
        MessageCase{"INVALID_REFRESH_TOKEN", "user-token-expired"},
        MessageCase{"INVALID_IDP_RESPONSE : Invalid Idp Response: id_token malformed", "invalid-credential"},
        // Codes without an entry follow the ecosystem's rule; prose is not a code.
        MessageCase{"MISSING_PASSWORD", "missing-password"},
        MessageCase{"FEDERATED_USER_ID_ALREADY_LINKED", "federated-user-id-already-linked"},
        MessageCase{"API key not valid. Please pass a valid API key.", "internal-error"},
        MessageCase{"", "internal-error"}));

// Builds a response from a status, a transport error kind and an optional body; the body is moved
// in.
HttpResponse response(int status, HttpError error, QByteArray body = {})
{
    HttpResponse r;
    r.status = status;
    r.error = error;
    r.body = std::move(body);
    return r;
}

// Network and Timeout both give network-request-failed, and SchemeRefused and TooLarge give
// internal-error even with status 200. With no transport error, a JSON error body's message maps
// as in the table, detail included, and a body that is not JSON gives internal-error.
TEST(AuthErrorCodes, FailedResponsesMapByKind)
{
    const struct {
        const char* what;
        HttpResponse response;
        const char* clientCode;
    } cases[] = {
        {"connection failed", response(0, HttpError::Network), "network-request-failed"},
        {"deadline passed", response(0, HttpError::Timeout), "network-request-failed"},
        {"network module missing",
         [] {
             // The flag is set on top of a Network error and must win over the plain network code.
             HttpResponse r = response(0, HttpError::Network);
             r.networkModuleMissing = true;
             return r;
         }(),
         "network-module-missing"},
        {"scheme refused", response(0, HttpError::SchemeRefused), "internal-error"},
        {"answer too large", response(200, HttpError::TooLarge), "internal-error"},
        {"error body",
         response(400, HttpError::None, R"({"error":{"code":400,"message":"EMAIL_EXISTS","errors":[]}})"),
         "email-already-in-use"},
        {"error body with detail",
         response(400, HttpError::None,
                  R"({"error":{"message":"WEAK_PASSWORD : Password should be at least 6 characters"}})"),
         "weak-password"},
        {"server failure without body", response(503, HttpError::None, "<html>busy</html>"),
         "internal-error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AuthErrorCodes::fromResponse(c.response).code(), QString::fromLatin1(c.clientCode));
    }
}

} // namespace
} // namespace velantis

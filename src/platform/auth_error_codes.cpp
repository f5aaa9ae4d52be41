/*
 * Turns failed identity-toolkit calls into AuthException values that carry client error codes.
 * fromResponse first rules out transport failures, then reads error.message from the JSON body and
 * passes it to exceptionFor. Both exceptionFor and fromServerMessage cut the message down to its
 * code with codePart and look it up in one static table. A code missing from the table is
 * converted mechanically when it has the server's upper-case form, and becomes "internal-error"
 * otherwise.
 */
#include "platform/auth_error_codes.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

namespace velantis {

namespace {

// Both fields point at string literals and are read with fromLatin1, so they must stay plain ASCII
// text.
struct KnownCode {
    const char* clientCode;
    const char* message;
};

// Server code -> client code, as the hosted service's own clients map them.
const QHash<QString, KnownCode>& knownCodes()
{
    // Built once, on the first call. Several server codes share a client code (USER_NOT_FOUND,
    // TOKEN_EXPIRED and INVALID_REFRESH_TOKEN all give "user-token-expired"), so a client code
    // cannot be turned back into one server code.
    static const QHash<QString, KnownCode> table{
        {"EMAIL_EXISTS", {"email-already-in-use", "The email address is already in use by another account."}},
        {"EMAIL_NOT_FOUND", {"user-not-found", "There is no user record corresponding to this identifier."}},
        {"INVALID_PASSWORD",
         {"wrong-password", "The password is invalid or the user does not have a password."}},
        {"INVALID_LOGIN_CREDENTIALS",
         {"invalid-credential", "The supplied auth credential is incorrect, malformed or has expired."}},
        {"USER_DISABLED", {"user-disabled", "The user account has been disabled by an administrator."}},
        {"TOO_MANY_ATTEMPTS_TRY_LATER",
         {"too-many-requests", "Access to this account has been temporarily disabled. Try again later."}},
        {"WEAK_PASSWORD", {"weak-password", "The password must be 6 characters long or more."}},
        {"INVALID_EMAIL", {"invalid-email", "The email address is badly formatted."}},
        {"OPERATION_NOT_ALLOWED", {"operation-not-allowed", "This sign-in method is not enabled."}},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN",
         {"requires-recent-login", "This operation requires a recent sign-in. Sign in again."}},
        {"TOKEN_EXPIRED", {"user-token-expired", "The user's credential is no longer valid. Sign in again."}},
        {"INVALID_ID_TOKEN",
         {"invalid-user-token", "The user's credential is no longer valid. Sign in again."}},
        {"USER_NOT_FOUND", {"user-token-expired", "The user account no longer exists. Sign in again."}},
        // The stored session is unusable: the caller treats it like an expired one.
        {"INVALID_REFRESH_TOKEN",
         {"user-token-expired", "The stored session is no longer valid. Sign in again."}},
        {"INVALID_IDP_RESPONSE",
         {"invalid-credential", "The supplied auth credential is incorrect, malformed or has expired."}},
    };
    return table;
}

QString codePart(const QString& serverMessage)
{
    // Only the first " : " splits the message. "WEAK_PASSWORD : Password should be at least 6
    // characters" gives "WEAK_PASSWORD", and a message with no separator is kept whole, trimmed.
    const qsizetype separator = serverMessage.indexOf(QLatin1String(" : "));
    return (separator < 0 ? serverMessage : serverMessage.left(separator)).trimmed();
}

} // namespace

QString AuthErrorCodes::fromServerMessage(const QString& serverMessage)
{
    const QString code = codePart(serverMessage);
    const auto known = knownCodes().constFind(code);
    if (known != knownCodes().constEnd())
        return QString::fromLatin1(known->clientCode);
    // \A and \z anchor the whole string. "QUOTA_EXCEEDED" becomes "quota-exceeded", while "Bad
    // request", "9_FAIL" and the empty string all fall through to "internal-error".
    static const QRegularExpression serverCode(QStringLiteral("\\A[A-Z][A-Z0-9_]*\\z"));
    if (serverCode.match(code).hasMatch())
        return code.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("internal-error");
}

AuthException AuthErrorCodes::exceptionFor(const QString& serverMessage)
{
    const QString code = codePart(serverMessage);
    // The table is searched again here because fromServerMessage returns only the code, and the
    // table's own message is wanted as well.
    const auto known = knownCodes().constFind(code);
    if (known != knownCodes().constEnd())
        return AuthException(QString::fromLatin1(known->clientCode), QString::fromLatin1(known->message));
    const QString clientCode = fromServerMessage(serverMessage);
    // An unmatched code part may be free text from the server, so it is left out of the message.
    if (clientCode == QLatin1String("internal-error"))
        return AuthException(clientCode, QStringLiteral("The authentication service refused the request."));
    // For example, "QUOTA_EXCEEDED" gives "The authentication service answered QUOTA_EXCEEDED."
    return AuthException(clientCode, QStringLiteral("The authentication service answered %1.").arg(code));
}

AuthException AuthErrorCodes::fromResponse(const HttpResponse& response)
{
    // Sign-in is the first request a user makes: a missing network module has to be told apart there.
    if (response.networkModuleMissing)
        return AuthException(QStringLiteral("network-module-missing"),
                             QStringLiteral("The network module of the program could not be loaded."));
    // Network failures and time-outs count as "network-request-failed", HttpError::None goes on to
    // inspect the answer, and any other transport error is "internal-error".
    switch (response.error) {
    case HttpError::Network:
    case HttpError::Timeout:
        return AuthException(QStringLiteral("network-request-failed"),
                             QStringLiteral("A network error (such as timeout or interrupted connection) "
                                            "has occurred."));
    case HttpError::None:
        break;
    default:
        return AuthException(QStringLiteral("internal-error"),
                             QStringLiteral("The authentication request could not be made."));
    }
    // A status of 0 with no transport error means no HTTP answer was received.
    if (response.status == 0)
        return AuthException(QStringLiteral("network-request-failed"),
                             QStringLiteral("A network error has occurred."));
    // Each step yields an empty value when its part is absent, so a body that is not JSON, or that
    // has no error.message, leaves the message empty.
    const QString message = response.json()
                                .object()
                                .value(QLatin1String("error"))
                                .toObject()
                                .value(QLatin1String("message"))
                                .toString();
    if (!message.isEmpty())
        return exceptionFor(message);
    // For example, a 502 answer with an HTML body gives "The authentication service failed (HTTP
    // 502)."
    return AuthException(QStringLiteral("internal-error"),
                         QStringLiteral("The authentication service failed (HTTP %1).").arg(response.status));
}

} // namespace velantis

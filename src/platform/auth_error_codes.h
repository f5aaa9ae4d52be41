#pragma once

#include <QString>

#include "platform/auth_exception.h"
#include "platform/http_client.h"

namespace velantis {

// Turns identity-toolkit failures into client error codes. The service's error.message is
// "CODE" or "CODE : free text"; only CODE is looked at.
class AuthErrorCodes final {
public:
    // The client code for a service message: the known table first; any other upper-case code
    // becomes lower case with dashes (OPERATION_NOT_ALLOWED -> operation-not-allowed); anything
    // else is "internal-error".
    static QString fromServerMessage(const QString& serverMessage);

    // The exception for a failed call: transport failures and time-outs are "network-request-failed",
    // an answer with an error body is mapped by its message, any other failure is "internal-error".
    static AuthException fromResponse(const HttpResponse& response);

    // The exception for an error code carried inside a successful answer (signInWithIdp).
    static AuthException exceptionFor(const QString& serverMessage);
};

} // namespace velantis

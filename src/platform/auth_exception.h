#pragma once

#include <QString>

#include "platform/app_exception.h"

namespace velantis {

// A failure of the authentication client. code() is the client error code that screens translate
// ("wrong-password", "email-already-in-use", "network-request-failed" …); the message is a short
// English explanation and never holds a token, a password or a key.
class AuthException final : public AppException {
public:
    AuthException(QString code, QString message) : AppException(std::move(message)), code_(std::move(code)) {}

    const QString& code() const { return code_; }

private:
    QString code_;
};

} // namespace velantis

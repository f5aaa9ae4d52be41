#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace velantis {

// What the account screens need to know of a failed account operation: the authentication
// client's error code when it is one of its errors, and the error's printed form ("Exception: " +
// message) otherwise, in which a locked account shows as "ACCOUNT_LOCKED".
struct AccountFailure {
    std::optional<QString> code;
    QString printed;

    static AccountFailure from(std::exception_ptr error);
    bool isAccountLocked() const;

    static const QString kLockedMessage;
    static const QString kGenericMessage;
};

} // namespace velantis

#pragma once

// Temporary stand-in until the sign-in operations land: only what the account screens call.

#include <QCoroTask>
#include <QString>

#include <optional>

#include "platform/auth_client.h"
#include "platform/auth_user.h"

namespace velantis {

class AuthService final {
public:
    static const QString kAccountLocked;

    AuthService() = delete;

    static AuthClient& auth();
    static std::optional<AuthUser> currentUser();
    static QCoro::Task<AuthUser> signInWithEmail(QString email, QString password);
    static QCoro::Task<AuthUser> registerWithEmail(QString displayName, QString email, QString password);
    static QCoro::Task<void> resetPassword(QString email);
    static QCoro::Task<AuthUser> signInWithGoogle();
    static QCoro::Task<void> signOut();
};

}  // namespace velantis

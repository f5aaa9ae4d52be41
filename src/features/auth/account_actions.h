#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

#include "platform/auth_user.h"

namespace velantis {

// The account operations the sign-in and registration screens start, as replaceable functions:
// the product's go to AuthService, tests give their own. Each fails as AuthService does: an
// AuthException with the client's error code, an error whose printed form holds "ACCOUNT_LOCKED",
// or any other error. Functions must not rely on state they capture once their task has started.
struct AccountActions {
    std::function<QCoro::Task<AuthUser>(QString email, QString password)> signInWithEmail;
    std::function<QCoro::Task<AuthUser>(QString name, QString email, QString password)> registerWithEmail;
    std::function<QCoro::Task<AuthUser>()> signInWithGoogle;
    // Ends the running Google sign-in, which then fails; nothing while none runs.
    std::function<void()> cancelGoogleSignIn;
    std::function<QCoro::Task<void>(QString email)> resetPassword;

    static AccountActions fromAuthService();
};

} // namespace velantis

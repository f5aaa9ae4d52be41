/*
 * Binds each account action to the matching AuthService function, so the screens' product code
 * calls the real authentication client.
 */
#include "features/auth/account_actions.h"

#include "features/auth/auth_service.h"

namespace velantis {

AccountActions AccountActions::fromAuthService()
{
    return {&AuthService::signInWithEmail, &AuthService::registerWithEmail, &AuthService::signInWithGoogle,
            &AuthService::cancelGoogleSignIn, &AuthService::resetPassword};
}

} // namespace velantis

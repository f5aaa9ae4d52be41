#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "platform/auth_client.h"
#include "platform/auth_user.h"

namespace velantis {

// The application's sign-in operations on top of the authentication client: e-mail sign-in and
// registration, the desktop Google sign-in (GoogleDesktopSignIn), password reset, display name,
// sign-out and the profile the settings screen shows. Class-level operations only; the sign-in
// state belongs to the authentication client.
//
// Every successful sign-in or registration ends with saveUserToBackend(): the credit account is
// prepared (CreditService::initUser) and a locked account is signed out again before the operation
// fails with "ACCOUNT_LOCKED" (kAccountLocked). Errors of the authentication client reach the
// caller unchanged (AuthException with its code); a failure of the account preparation reaches it
// while the user stays signed in. UI thread only.
class AuthService final {
public:
    static const QString kAccountLocked;

    AuthService() = delete;

    // What the sign-in operations need of the credit account. The product's goes to CreditService.
    struct CreditAccount {
        // Prepares the signed-in user's account; true when the account is locked.
        std::function<QCoro::Task<bool>()> initUser;
        // MembershipInfo (plan, planName, expiryDate, daysLeft) while a membership is active.
        std::function<QCoro::Task<std::optional<QVariantMap>>()> getMembership;
    };

    static AuthClient& auth();
    static std::optional<AuthUser> currentUser();
    // The sign-in state stream: `listener` gets the current user (or none) at once and then every
    // change, for as long as `context` lives.
    static QMetaObject::Connection
    authStateChanges(QObject* context, std::function<void(const std::optional<AuthUser>&)> listener);

    static QCoro::Task<AuthUser> signInWithEmail(QString email, QString password);
    // Creates the account, sets its display name and reloads it; the result holds the name.
    static QCoro::Task<AuthUser> registerWithEmail(QString displayName, QString email, QString password);
    static QCoro::Task<void> resetPassword(QString email);
    static QCoro::Task<AuthUser> signInWithGoogle();
    // Ends a Google sign-in that waits for the browser; it then fails. Nothing while none runs.
    static void cancelGoogleSignIn();
    // Does nothing while nobody is signed in.
    static QCoro::Task<void> updateDisplayName(QString name);
    // Resets SettingsService first, so its user is forgotten even when the sign-out then fails.
    static QCoro::Task<void> signOut();
    // UserProfile: uid, email, displayName, photoUrl, provider (none as a null QVariant), plus
    // membershipPlan and membershipExpiry while a membership is active; nullopt when signed out.
    static QCoro::Task<std::optional<QVariantMap>> getUserProfile();

    static QCoro::Task<void> saveUserToBackend();
    // True only while the sign-in state reports the sign-out of an account that saveUserToBackend()
    // found locked: whoever follows the state can tell that sign-out from any other.
    static bool isSigningOutLockedAccount();
    static QCoro::Task<AuthUser> signInWithGoogleDesktop();

    // Tests: another credit account, or nullopt for CreditService.
    static void setCreditAccountForTest(std::optional<CreditAccount> account);
};

} // namespace velantis

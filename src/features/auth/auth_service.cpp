#include "features/auth/auth_service.h"

#include "platform/app_exception.h"

namespace velantis {

const QString AuthService::kAccountLocked = QStringLiteral("ACCOUNT_LOCKED");

AuthClient& AuthService::auth()
{
    return AuthClient::instance();
}

std::optional<AuthUser> AuthService::currentUser()
{
    return auth().currentUser();
}

QCoro::Task<AuthUser> AuthService::signInWithEmail(QString email, QString password)
{
    co_return co_await auth().signInWithEmailAndPassword(email, password);
}

QCoro::Task<AuthUser> AuthService::registerWithEmail(QString displayName, QString email, QString password)
{
    co_await auth().createUserWithEmailAndPassword(email, password);
    co_await auth().updateDisplayName(displayName);
    co_await auth().reload();
    co_return auth().currentUser().value_or(AuthUser());
}

QCoro::Task<void> AuthService::resetPassword(QString email)
{
    co_await auth().sendPasswordResetEmail(email);
}

QCoro::Task<AuthUser> AuthService::signInWithGoogle()
{
    throw AppException(QStringLiteral("Google sign-in is not available yet"));
    co_return AuthUser();
}

QCoro::Task<void> AuthService::signOut()
{
    co_await auth().signOut();
}

}  // namespace velantis

/*
 * Implements AuthService as static functions over AuthClient, plus two pieces of file-level state:
 * an optional test replacement for the credit account and the flag that marks the sign-out of a
 * locked account. Sign-ins and registration await the client, then saveUserToBackend(), which
 * prepares the credit account and, for a locked one, signs out and throws kAccountLocked.
 * getUserProfile assembles a QVariantMap from the current user and adds membership fields when the
 * credit account supplies them.
 */
#include "features/auth/auth_service.h"

#include <QDebug>

#include "core/account/credit_service.h"
#include "core/account/google_desktop_sign_in.h"
#include "core/account/settings_service.h"
#include "platform/app_exception.h"

namespace velantis {
namespace {

// Set only through setCreditAccountForTest; while it is empty, each call builds the
// CreditService-backed account.
std::optional<AuthService::CreditAccount> creditAccountOverride;
bool signingOutLockedAccount = false;

AuthService::CreditAccount creditAccount()
{
    if (creditAccountOverride)
        return *creditAccountOverride;
    AuthService::CreditAccount account;
    // Reads CreditService's isLocked only after its preparation has finished.
    account.initUser = []() -> QCoro::Task<bool> {
        CreditService& credits = CreditService::instance();
        co_await credits.initUser();
        co_return credits.isLocked;
    };
    account.getMembership = [] { return CreditService::instance().getMembership(); };
    return account;
}

QVariant textOrNone(const QString& text)
{
    // An empty text becomes a null QVariant holding nullptr rather than an empty string.
    return text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text);
}

bool isPresent(const QVariant& value)
{
    // Rejects invalid values, null values and values typed as nullptr, such as a membership field
    // stored as null.
    return value.isValid() && !value.isNull() && value.metaType().id() != QMetaType::Nullptr;
}

} // namespace

const QString AuthService::kAccountLocked = QStringLiteral("ACCOUNT_LOCKED");

AuthClient& AuthService::auth()
{
    return AuthClient::instance();
}

std::optional<AuthUser> AuthService::currentUser()
{
    return auth().currentUser();
}

QMetaObject::Connection
AuthService::authStateChanges(QObject* context, std::function<void(const std::optional<AuthUser>&)> listener)
{
    // The listener runs once at once with the current user; the connection then re-reads
    // currentUser() on each change instead of taking it from the signal.
    listener(currentUser());
    return QObject::connect(&auth(), &AuthClient::authStateChanged, context,
                            [listener = std::move(listener)] { listener(currentUser()); });
}

QCoro::Task<AuthUser> AuthService::signInWithEmail(QString email, QString password)
{
    const AuthUser user = co_await auth().signInWithEmailAndPassword(std::move(email), std::move(password));
    co_await saveUserToBackend();
    co_return user;
}

QCoro::Task<AuthUser> AuthService::registerWithEmail(QString displayName, QString email, QString password)
{
    const AuthUser created =
        co_await auth().createUserWithEmailAndPassword(std::move(email), std::move(password));
    co_await auth().updateDisplayName(std::move(displayName));
    co_await auth().reload();
    co_await saveUserToBackend();
    // Prefers the reloaded current user, which carries the new name, and falls back to the created
    // user if nobody is signed in by then.
    co_return currentUser().value_or(created);
}

QCoro::Task<void> AuthService::resetPassword(QString email)
{
    co_await auth().sendPasswordResetEmail(std::move(email));
}

QCoro::Task<AuthUser> AuthService::signInWithGoogle()
{
    co_return co_await signInWithGoogleDesktop();
}

QCoro::Task<void> AuthService::updateDisplayName(QString name)
{
    if (!currentUser())
        co_return;
    co_await auth().updateDisplayName(std::move(name));
}

QCoro::Task<void> AuthService::signOut()
{
    SettingsService::instance().reset();
    co_await auth().signOut();
}

QCoro::Task<std::optional<QVariantMap>> AuthService::getUserProfile()
{
    const std::optional<AuthUser> user = currentUser();
    if (!user)
        co_return std::nullopt;
    QString displayName = user->displayName;
    // Without a display name, the text before the first "@" stands in; with no "@", indexOf gives
    // -1 and left(-1) keeps the whole address.
    if (displayName.isEmpty() && !user->email.isEmpty())
        displayName = user->email.left(user->email.indexOf(QLatin1Char('@')));
    QVariantMap profile{
        {QStringLiteral("uid"), user->uid},
        {QStringLiteral("email"), textOrNone(user->email)},
        {QStringLiteral("displayName"), textOrNone(displayName)},
        {QStringLiteral("photoUrl"), textOrNone(user->photoUrl)},
        {QStringLiteral("provider"),
         user->providerIds.isEmpty() ? QStringLiteral("email") : user->providerIds.first()},
    };
    // Only std::exception and its subclasses are caught here; any other exception still reaches
    // the caller.
    try {
        const CreditAccount account = creditAccount();
        const std::optional<QVariantMap> membership = co_await account.getMembership();
        if (membership) {
            if (const QVariant plan = membership->value(QStringLiteral("plan")); isPresent(plan))
                profile.insert(QStringLiteral("membershipPlan"), plan);
            if (const QVariant expiry = membership->value(QStringLiteral("expiryDate")); isPresent(expiry))
                profile.insert(QStringLiteral("membershipExpiry"), expiry);
        }
    } catch (const std::exception&) {
        // The profile is shown without the membership.
    }
    co_return profile;
}

QCoro::Task<void> AuthService::saveUserToBackend()
{
    const CreditAccount account = creditAccount();
    const bool locked = co_await account.initUser();
    if (locked) {
        // The sign-in state changes before signOut() first suspends.
        signingOutLockedAccount = true;
        QCoro::Task<void> signingOut = auth().signOut();
        // Lowered before awaiting, so neither the rest of this sign-out nor any later one reads
        // the flag as set.
        signingOutLockedAccount = false;
        co_await std::move(signingOut);
        // Thrown only after the sign-out has completed, so a caller handling kAccountLocked finds
        // the account already signed out.
        throw AppException(kAccountLocked);
    }
}

bool AuthService::isSigningOutLockedAccount()
{
    return signingOutLockedAccount;
}

void AuthService::cancelGoogleSignIn()
{
    GoogleDesktopSignIn::endRunningAttempt();
}

QCoro::Task<AuthUser> AuthService::signInWithGoogleDesktop()
{
    // The token step is outside the try, so its failures reach the caller without the log lines
    // below.
    const GoogleTokens tokens = co_await GoogleDesktopSignIn::run(GoogleDesktopSignIn::configuredSettings());
    try {
        const AuthUser user = co_await auth().signInWithGoogleCredential(tokens.idToken, tokens.accessToken);
        co_await saveUserToBackend();
        co_return user;
    } catch (const AppException& error) {
        // Logged through printed() and rethrown unchanged.
        qDebug().noquote() << QStringLiteral("Google Sign-In error: ") + error.printed();
        throw;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Google Sign-In error: Exception: ") +
                                  QString::fromUtf8(error.what());
        throw;
    }
}

void AuthService::setCreditAccountForTest(std::optional<CreditAccount> account)
{
    creditAccountOverride = std::move(account);
}

} // namespace velantis

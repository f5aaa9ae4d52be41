/*
 * Turns the optional authentication user and the optional profile map into the texts and flags of
 * the settings screen. Each field takes the first source that has a value, in the order the header
 * lists for it. Two further helpers give the avatar letter and the membership label.
 */
#include "features/settings/profile_summary.h"

#include <QTimeZone>

namespace velantis {
namespace {

// Returns none when there is no profile, when the key is missing or when its value is null. Any
// other value comes back as text, even an empty string, which is why a profile's empty displayName
// beats the user's name.
std::optional<QString> profileText(const std::optional<QVariantMap>& profile, const QString& key)
{
    if (!profile)
        return std::nullopt;
    const QVariant value = profile->value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

const QString ProfileSummary::kGoogleProviderId = QStringLiteral("google.com");
const QString ProfileSummary::kPasswordProviderId = QStringLiteral("password");

ProfileSummary ProfileSummary::derive(const std::optional<AuthUser>& user,
                                      const std::optional<QVariantMap>& profile)
{
    ProfileSummary summary;
    const QString email = user ? user->email : QString();
    summary.emailLine = email.isEmpty() ? QStringLiteral("Chưa đăng nhập") : email;

    // The e-mail fallback keeps what comes before the first '@', e.g. "name@host" gives "name".
    // The placeholder is used only when there is neither a name nor an e-mail.
    if (const std::optional<QString> name = profileText(profile, QStringLiteral("displayName")))
        summary.displayName = *name;
    else if (user && !user->displayName.isEmpty())
        summary.displayName = user->displayName;
    else if (!email.isEmpty())
        summary.displayName = email.section(QLatin1Char('@'), 0, 0);
    else
        summary.displayName = QStringLiteral("Người dùng");

    // With no profile photo and no user, photoUrl stays empty, which the avatar treats as having
    // no photo.
    if (const std::optional<QString> photo = profileText(profile, QStringLiteral("photoUrl")))
        summary.photoUrl = *photo;
    else if (user)
        summary.photoUrl = user->photoUrl;

    summary.provider = profileText(profile, QStringLiteral("provider")).value_or(QStringLiteral("email"));

    // Converting to UTC before taking the date keeps the day the same whatever the machine's time
    // zone is.
    if (user && user->creationTime.isValid())
        summary.joinedDay = user->creationTime.toTimeZone(QTimeZone::utc()).date();
    // Without a user, all three flags keep their default of false.
    if (user) {
        summary.emailVerified = user->emailVerified;
        summary.googleLinked = user->providerIds.contains(kGoogleProviderId);
        summary.passwordAccount = user->providerIds.contains(kPasswordProviderId);
    }
    return summary;
}

QString ProfileSummary::avatarLetter(const QString& displayName)
{
    if (displayName.isEmpty())
        return QStringLiteral("U");
    // A letter outside the basic plane is two UTF-16 units; it stays whole.
    const int length = displayName.at(0).isHighSurrogate() && displayName.size() > 1 ? 2 : 1;
    // toUpper works on the whole one- or two-unit string, so a surrogate pair is upper-cased as
    // one character.
    return displayName.left(length).toUpper();
}

QString ProfileSummary::membershipLabel(const std::optional<QVariantMap>& profile)
{
    const QString plan = profileText(profile, QStringLiteral("membershipPlan")).value_or(QString());
    if (plan.isEmpty())
        return QStringLiteral("Cơ bản");
    if (plan == QLatin1String("plan_3000"))
        return QStringLiteral("Gói 3K");
    if (plan == QLatin1String("plan_5000"))
        return QStringLiteral("Gói 5K");
    if (plan == QLatin1String("plan_7000"))
        return QStringLiteral("Gói 7K");
    // An unknown plan id is shown as it is, e.g. "plan_9000" stays "plan_9000".
    return plan;
}

} // namespace velantis

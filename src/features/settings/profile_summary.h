#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/auth_user.h"

namespace velantis {

// What the settings screen shows of the account, derived on every redraw from the authentication
// client's current user and the loaded profile (either may be none). A profile value counts when it
// is not null, even when it is empty; a value of the user counts when it is not empty.
struct ProfileSummary {
    static const QString kGoogleProviderId;
    static const QString kPasswordProviderId;

    QString emailLine;   // the e-mail, or "Chưa đăng nhập"
    QString displayName; // profile, user, the e-mail before its first "@", "Người dùng"
    QString photoUrl;    // empty: no photo
    QString provider;    // the profile's provider, else "email"
    QDate joinedDay;     // the UTC calendar day of the account's creation; invalid when unknown
    bool emailVerified = false;
    bool googleLinked = false;
    bool passwordAccount = false;

    static ProfileSummary derive(const std::optional<AuthUser>& user,
                                 const std::optional<QVariantMap>& profile);

    // The upper-case first character of the name, "U" for an empty name.
    static QString avatarLetter(const QString& displayName);
    // "Cơ bản" without a plan, the short names of the three built-in plans, any other id unchanged.
    static QString membershipLabel(const std::optional<QVariantMap>& profile);
};

} // namespace velantis

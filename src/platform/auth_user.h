#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velantis {

// The signed-in user as the authentication client last read it. Empty strings stand for "none".
struct AuthUser {
    QString uid;
    QString email;
    QString displayName;
    QString photoUrl;
    bool emailVerified = false;
    // Sign-in providers of the account: "password" for e-mail accounts, "google.com" for Google ones.
    QStringList providerIds;
    QDateTime creationTime; // UTC; invalid when the service did not tell

    bool operator==(const AuthUser&) const = default;
};

} // namespace velantis

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velantis::sandbox {

// One sign-in method linked to an account: "password" (rawId = the e-mail) or "google.com"
// (rawId = the Google subject id).
struct LinkedProvider {
    QString providerId;
    QString rawId;
    QString email;
    QString displayName;
    QString photoUrl;

    QJsonObject toJson() const;
    static LinkedProvider fromJson(const QJsonObject& json);
};

// An account of the stand-in identity service as it is stored, password as a PasswordHasher text
// (empty: the account has no password). Times are milliseconds since the epoch, except validSince
// (seconds, as on the wire). tokenGeneration grows with every password change; refresh tokens of
// an older generation are revoked.
struct UserAccount {
    QString uid;
    QString email; // lower case; empty for an anonymous account
    QString displayName;
    QString photoUrl;
    QString passwordHash;
    bool emailVerified = false;
    bool disabled = false;
    qint64 createdAtMs = 0;
    qint64 lastLoginAtMs = 0;
    qint64 passwordUpdatedAtMs = 0;
    qint64 validSinceSec = 0;
    int tokenGeneration = 0;
    QList<LinkedProvider> providers;

    const LinkedProvider* provider(const QString& providerId) const;
    QJsonObject toJson() const;
    static UserAccount fromJson(const QJsonObject& json);
};

} // namespace velantis::sandbox

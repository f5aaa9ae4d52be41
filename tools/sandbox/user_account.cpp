/*
 * Converts linked sign-in providers and stored accounts to and from JSON objects, and finds a
 * linked provider by its id. UserAccount::toJson nests each LinkedProvider::toJson result in a
 * "providers" array, and fromJson reads that array back the same way, so each pair must keep the
 * same keys. The 64-bit times are written as decimal strings and read back with toLongLong, so
 * their full value survives rather than passing through a JSON double.
 */
#include "tools/sandbox/user_account.h"

#include <QJsonArray>

namespace velantis::sandbox {

QJsonObject LinkedProvider::toJson() const
{
    return {{"providerId", providerId},
            {"rawId", rawId},
            {"email", email},
            {"displayName", displayName},
            {"photoUrl", photoUrl}};
}

LinkedProvider LinkedProvider::fromJson(const QJsonObject& json)
{
    return {json.value("providerId").toString(), json.value("rawId").toString(),
            json.value("email").toString(), json.value("displayName").toString(),
            json.value("photoUrl").toString()};
}

// Scans in list order and returns the first provider whose id matches, or null when none does; the
// pointer points into providers, so it should not be kept across changes to that list.
const LinkedProvider* UserAccount::provider(const QString& providerId) const
{
    for (const auto& linked : providers) {
        if (linked.providerId == providerId)
            return &linked;
    }
    return nullptr;
}

QJsonObject UserAccount::toJson() const
{
    QJsonArray linked;
    for (const auto& entry : providers)
        linked.append(entry.toJson());
    return {{"uid", uid},
            {"email", email},
            {"displayName", displayName},
            {"photoUrl", photoUrl},
            {"passwordHash", passwordHash},
            {"emailVerified", emailVerified},
            {"disabled", disabled},
            {"createdAt", QString::number(createdAtMs)},
            {"lastLoginAt", QString::number(lastLoginAtMs)},
            {"passwordUpdatedAt", QString::number(passwordUpdatedAtMs)},
            {"validSince", QString::number(validSinceSec)},
            {"tokenGeneration", tokenGeneration},
            {"providers", linked}};
}

UserAccount UserAccount::fromJson(const QJsonObject& json)
{
    UserAccount account;
    account.uid = json.value("uid").toString();
    account.email = json.value("email").toString();
    account.displayName = json.value("displayName").toString();
    account.photoUrl = json.value("photoUrl").toString();
    account.passwordHash = json.value("passwordHash").toString();
    account.emailVerified = json.value("emailVerified").toBool();
    account.disabled = json.value("disabled").toBool();
    // A missing or non-string field reads as empty text, which toLongLong turns into 0, so an
    // absent time becomes 0 rather than an error; missing booleans likewise become false and a
    // missing tokenGeneration 0.
    account.createdAtMs = json.value("createdAt").toString().toLongLong();
    account.lastLoginAtMs = json.value("lastLoginAt").toString().toLongLong();
    account.passwordUpdatedAtMs = json.value("passwordUpdatedAt").toString().toLongLong();
    account.validSinceSec = json.value("validSince").toString().toLongLong();
    account.tokenGeneration = json.value("tokenGeneration").toInt();
    for (const auto& entry : json.value("providers").toArray())
        account.providers.append(LinkedProvider::fromJson(entry.toObject()));
    return account;
}

} // namespace velantis::sandbox

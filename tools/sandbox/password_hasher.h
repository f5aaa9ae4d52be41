#pragma once

#include <QString>

namespace velantis::sandbox {

// Salted PBKDF2-HMAC-SHA256 password hashes in the text form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". Passwords are never kept otherwise.
class PasswordHasher final {
public:
    static QString hash(const QString& password);
    // False also for a stored text of another form.
    static bool verify(const QString& password, const QString& stored);
};

} // namespace velantis::sandbox

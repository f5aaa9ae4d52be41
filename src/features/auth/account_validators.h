#pragma once

#include <QString>

namespace velantis {

// The field rules of the account forms. Each returns the message shown under its field, or an
// empty string when the text is valid. Texts are checked as typed (not trimmed) unless said.
class AccountValidators final {
public:
    AccountValidators() = delete;

    // Not empty, and the whole text matches local@label.…label with a last label of 2 to 4
    // characters; the local part holds ASCII letters, digits, "_", "-" and ".".
    static QString email(const QString& text);
    // The sign-in password: only not empty.
    static QString signInPassword(const QString& text);
    // Not empty once blanks are trimmed.
    static QString name(const QString& text);
    // The new password: not empty and at least 6 characters.
    static QString newPassword(const QString& text);
    // The repeated password: equal to `password`, character for character.
    static QString confirmation(const QString& text, const QString& password);
};

} // namespace velantis

/*
 * Implements the account-form field checks as plain functions of the typed text. Each check that
 * can reject an empty field tests emptiness first, so an empty field gets the missing-value
 * message rather than a format one, and each returns an empty QString on success.
 */
#include "features/auth/account_validators.h"

#include <QRegularExpression>

namespace velantis {

QString AccountValidators::email(const QString& text)
{
    // Anchored at the very start and end: "$" would also accept a final line break.
    static const QRegularExpression pattern(QStringLiteral("\\A[\\w.-]+@([\\w-]+\\.)+[\\w-]{2,4}\\z"));
    if (text.isEmpty())
        return QStringLiteral("Vui lòng nhập email");
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("Email không hợp lệ");
    return {};
}

QString AccountValidators::signInPassword(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("Vui lòng nhập mật khẩu") : QString();
}

QString AccountValidators::name(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Vui lòng nhập họ tên") : QString();
}

QString AccountValidators::newPassword(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Vui lòng nhập mật khẩu");
    // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two toward the six.
    if (text.size() < 6)
        return QStringLiteral("Mật khẩu tối thiểu 6 ký tự");
    return {};
}

QString AccountValidators::confirmation(const QString& text, const QString& password)
{
    return text == password ? QString() : QStringLiteral("Mật khẩu không khớp");
}

} // namespace velantis

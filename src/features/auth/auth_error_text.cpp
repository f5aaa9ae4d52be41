/*
 * Turns an authentication error code into display text, trying the caller's table in order before
 * the shared fallbacks.
 */
#include "features/auth/auth_error_text.h"

#include "platform/transport_exception.h"

namespace velantis {

QString authErrorText(const QString& code, std::span<const AuthErrorEntry> known)
{
    for (const AuthErrorEntry& entry : known) {
        // The first matching entry wins, so a later duplicate of a code is never used.
        if (code == QLatin1String(entry.code))
            return QString::fromUtf8(entry.text);
    }
    if (code == QLatin1String("network-module-missing"))
        return TransportException::kNetworkModuleMissingText;
    return QStringLiteral("Đã xảy ra lỗi (") + code + QStringLiteral("). Vui lòng thử lại.");
}

} // namespace velantis

/*
 * Resolves the payment screen's three service origins from environment keys, each falling back to
 * a built-in default. It also chooses the receiving account. Sandbox mode is decided each time
 * from the transaction origin alone, and the three account getters use that result to pick sandbox
 * or build values.
 */
#include "core/app/payment_settings.h"

#include <QUrl>

#include "core/app/env_loader.h"
#include "platform/ip_address.h"
#include "velantis/build_settings.h"

namespace velantis {

QString PaymentSettings::origin(const char* key, const char* fallback)
{
    QString value = EnvLoader::instance()[QString::fromLatin1(key)].value_or(QString::fromLatin1(fallback));
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

QString PaymentSettings::transactionOrigin()
{
    return origin(kTransactionOriginKey, kDefaultTransactionOrigin);
}

QString PaymentSettings::qrImageOrigin()
{
    return origin(kQrImageOriginKey, kDefaultQrImageOrigin);
}

QString PaymentSettings::bankLogoOrigin()
{
    return origin(kBankLogoOriginKey, kDefaultBankLogoOrigin);
}

bool PaymentSettings::isSandbox()
{
    const QUrl url(transactionOrigin());
    // Only plain http can be sandbox, so https to localhost is not.
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name other than localhost gives a null IpAddress, which counts as not sandbox.
    const IpAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString PaymentSettings::paymentBankCode()
{
    return QString::fromUtf8(isSandbox() ? kSandboxBankCode : build::kPaymentBankCode);
}

QString PaymentSettings::paymentAccountNumber()
{
    return QString::fromUtf8(isSandbox() ? kSandboxAccountNumber : build::kPaymentAccountNumber);
}

QString PaymentSettings::paymentAccountHolder()
{
    return QString::fromUtf8(isSandbox() ? kSandboxAccountHolder : build::kPaymentAccountHolder);
}

} // namespace velantis

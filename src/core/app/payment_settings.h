#pragma once

#include <QString>

namespace velantis {

// Where plan payments go and which services the payment screen talks to.
//
// The receiving account (bank code as VietQR names it, account number, holder) is a build setting;
// in sandbox mode (the bank-transaction origin is http on a loopback address, as scripts/run writes
// it) it is the sandbox's own receiving account instead, so that a booked sandbox transfer and the
// QR stand-in name the same account. The three service origins are keys of the environment asset,
// each defaulting to the real service. UI thread only (reads EnvLoader).
class PaymentSettings final {
public:
    PaymentSettings() = delete;

    static constexpr const char* kTransactionOriginKey = "SEPAY_BASE_URL";
    static constexpr const char* kQrImageOriginKey = "VIETQR_IMAGE_BASE_URL";
    static constexpr const char* kBankLogoOriginKey = "VIETQR_API_BASE_URL";

    static constexpr const char* kDefaultTransactionOrigin = "https://my.sepay.vn";
    static constexpr const char* kDefaultQrImageOrigin = "https://img.vietqr.io";
    static constexpr const char* kDefaultBankLogoOrigin = "https://api.vietqr.io";

    // The sandbox's receiving account (tools/sandbox/README.md, service "banktransactions").
    static constexpr const char* kSandboxBankCode = "MB";
    static constexpr const char* kSandboxAccountNumber = "0123456789";
    static constexpr const char* kSandboxAccountHolder = "VELANTIS SANDBOX";

    static QString paymentBankCode();
    static QString paymentAccountNumber();
    static QString paymentAccountHolder();

    // Origins without a trailing "/".
    static QString transactionOrigin();
    static QString qrImageOrigin();
    static QString bankLogoOrigin();

    static bool isSandbox();

private:
    static QString origin(const char* key, const char* fallback);
};

} // namespace velantis

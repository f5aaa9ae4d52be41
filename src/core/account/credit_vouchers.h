#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/document_path.h"

namespace velantis {

class CreditAccount;
class CreditOperations;
class CreditService;
class SerialQueue;

// The voucher redemption of CreditService: finds the voucher by its code, checks it in the order
// the user-facing messages follow, credits its discount once per user and counts the use.
//
// It takes its turn in the service's balance queue like every balance change, records the
// history entry through CreditOperations and publishes the new balance through the service's
// notifyCredits. Every failure is a message for the user; it never throws. UI thread only; lives
// as long as its service.
class CreditVouchers final {
public:
    CreditVouchers(CreditService& service, CreditAccount& account, CreditOperations& operations,
                   SerialQueue& balanceQueue);
    CreditVouchers(const CreditVouchers&) = delete;
    CreditVouchers& operator=(const CreditVouchers&) = delete;

    // None on success, else the message for the user.
    QCoro::Task<std::optional<QString>> redeemVoucher(QString code);

private:
    // users/{uid} of whoever is signed in now.
    DocumentPath userDoc() const;
    // The credit part of a redemption, in its turn; none on success.
    QCoro::Task<std::optional<QString>> redeemFound(QVariantMap voucher, QString code);

    CreditService& service_;
    CreditAccount& account_;
    CreditOperations& operations_;
    SerialQueue& balanceQueue_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "core/account/credit_operations.h"
#include "core/account/voucher_outcome.h"
#include "platform/document_path.h"

namespace velantis {

class CreditAccount;
class CreditService;
class DocumentTransaction;
class SerialQueue;

// The voucher redemption of CreditService: finds the voucher by its code, checks it in the order
// the user-facing messages follow, credits its discount once per user and counts the use. The
// voucher's discountCredits, maxUses and usedCount are whole numbers, read as the plans' fields are
// (another writer may store 100 as 100.0); a fraction makes the voucher malformed.
//
// After the lock check and the look-up by code, one document transaction reads the redemption's
// history entry, the voucher, the account and the user's used-voucher marker, runs the checks on
// what it read, and writes the marker, usedCount + 1, the new balance and the history entry
// together, each with the version read as its precondition: of two redemptions at once (two users,
// or two devices of one user) the later one re-runs and sees the first, so a voucher is never
// credited twice to a user and never used beyond maxUses. A transaction that still fails writes
// nothing. A commit whose answer is lost (or that is answered with a server error) is settled by
// running the redemption again: an entry found (at the id drawn once for this redemption) means it
// was applied. Unsettled, the answer is NotConfirmed and the next balance read publishes the
// balance. It takes its turn in the service's balance queue and publishes the new balance through
// the service's notifyCredits. Every failure is a refusal worded for the user; it never throws. UI
// thread only; lives as long as its service.
class CreditVouchers final {
public:
    CreditVouchers(CreditService& service, CreditAccount& account, SerialQueue& balanceQueue);
    CreditVouchers(const CreditVouchers&) = delete;
    CreditVouchers& operator=(const CreditVouchers&) = delete;

    QCoro::Task<VoucherOutcome> redeemVoucher(QString code);

private:
    struct Paths {
        DocumentPath voucher;                 // vouchers/{id}
        DocumentPath user;                    // users/{uid}
        DocumentPath marker;                  // users/{uid}/used_vouchers/{id}
        CreditOperations::HistoryEntry entry; // its amount set by the redemption
    };
    // What the last run of a redemption's transaction decided.
    struct Redemption {
        std::optional<QString> refusal; // the message for the user; nothing was written
        qint64 newBalance = 0;
    };

    // The redemption of a found voucher as one document transaction, for the user `uid`.
    QCoro::Task<VoucherOutcome> redeem(QString uid, QString voucherId, QString code);
    static QCoro::Task<void> redemptionBody(DocumentTransaction& transaction, Paths paths, QString code,
                                            QDateTime now, std::shared_ptr<Redemption> result);

    CreditService& service_;
    CreditAccount& account_;
    SerialQueue& balanceQueue_;
};

} // namespace velantis

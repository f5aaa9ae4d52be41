#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "core/app/bank_transaction.h"

namespace velantis {

// Bank-transfer payment: the transfer code a payment is recognised by, the address of its VietQR
// image, and the check against the bank-transaction service (SePay) that the transfer has arrived.
//
// checkPayment never throws: a missing key, a time-out (10 s), a status other than 200 or an
// unreadable answer is no match, and the caller polls again. It hands back the matching transfer,
// whose id the plan purchase marks as spent (one transfer pays at most one purchase); the caller
// names the transfers it has found spent, which are no match. Its diagnostic lines tell the status
// and one summary of the list (how many listed, whether one matched); never a transaction's content
// or amount, the answer's body or the key. The service confirms payments from the client's side
// with the merchant's own key (see README: what the system does not do). One shared instance; UI
// thread only.
class SepayService final {
public:
    struct Bank {
        QString code;
        QString name;
    };

    static constexpr int kListLimit = 20;

    static SepayService& instance();

    // "VLNTR P " + price + " " + whole seconds since 1970 (UTC) now, on the Clock.
    static QString generateTransactionCode(qint64 price);
    // The VietQR quick-link image of the receiving account with the amount and the transfer code.
    static QString buildQrUrl(qint64 price, const QString& transferCode);
    // The bank logo address of a VietQR bank code.
    static QString bankLogoUrl(const QString& code);
    // JavaScript's encodeURIComponent: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is encoded.
    static QString encodeUriComponent(const QString& text);
    // The 30 banks whose logos the payment screen shows, in its order.
    static const QList<Bank>& supportedBanks();

    // SEPAY_API_KEY, "" when absent.
    static QString sepayApiKey();

    // The first of the receiving account's transactions dated from `day` (local date) on that pays
    // the code and the price (BankTransaction::pays) and is not among `spent` (transfer ids).
    QCoro::Task<std::optional<BankTransaction>> checkPayment(qint64 price, QString transferCode, QDate day,
                                                             QSet<QString> spent = {});

private:
    SepayService() = default;
};

} // namespace velantis

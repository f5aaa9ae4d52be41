#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "core/app/bank_transaction.h"

namespace velantis {

// Bank-transfer payment: the transfer code a payment is recognised by, the address of its VietQR
// image, and the check against the bank-transaction service (SePay) that the transfer has arrived.
//
// The transfer code names its buyer (a digest of the uid) and is otherwise random, so that two
// customers opening the same plan's page at once never share one, and no one can make another's.
//
// checkPayment never throws: a missing key, a time-out (10 s), a status other than 200 or an
// unreadable answer is no match, and the caller polls again. It asks for every transfer booked since
// the page opened, in the bank's time (UTC+7) with a margin for the two clocks, as many as one
// answer gives; a full answer is logged, since older transfers of that span were then left out. It
// hands back the matching transfer, whose id the plan purchase marks as spent (one transfer pays at
// most one purchase); the caller names the transfers it has found spent, which are no match. Its
// diagnostic lines tell the status and one summary of the list (how many listed, whether one
// matched); never a transaction's content or amount, the answer's body or the key. The service
// confirms payments from the client's side with the merchant's own key (see README: what the
// system does not do). One shared instance; UI thread only.
class SepayService final {
public:
    struct Bank {
        QString code;
        QString name;
    };

    // The most transfers one answer of the list gives.
    static constexpr int kListLimit = 5000;
    // The bank books in Vietnam's time, which has no daylight saving.
    static constexpr int kBankUtcOffsetSeconds = 7 * 60 * 60;
    // How far before the page's opening the list starts: the computer's clock may run ahead of the
    // bank's.
    static constexpr int kClockMarginSeconds = 5 * 60;
    static constexpr int kCodeDigestLength = 4;
    static constexpr int kCodeRandomLength = 6;
    // The most the QR's addInfo carries.
    static constexpr int kMaxCodeLength = 25;

    static SepayService& instance();

    // "VLNTR " + 4 characters of a digest of the uid + " " + 6 random characters, each of
    // "23456789ABCDEFGHJKMNPQRSTUVWXYZ", without look-alikes ("VLNTR 7KQ2 X9F4M3").
    static QString generateTransactionCode(const QString& uid);
    // The list's transaction_date_min for a page opened at `openedAt`: that instant in the bank's
    // time, less the clock margin, as "yyyy-MM-dd HH:mm:ss".
    static QString listStart(const QDateTime& openedAt);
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

    // The first of the receiving account's transactions booked since listStart(openedAt) that pays
    // the code and the price (BankTransaction::pays) and is not among `spent` (transfer ids).
    QCoro::Task<std::optional<BankTransaction>> checkPayment(qint64 price, QString transferCode,
                                                             QDateTime openedAt, QSet<QString> spent = {});

private:
    SepayService() = default;
};

} // namespace velantis

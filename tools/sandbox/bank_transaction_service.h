#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Service "banktransactions": the bank-transaction list of the payment service (SePay's user API)
// for one receiving account, filled by an admin call that books an incoming transfer.
//
// GET /userapi/transactions/list needs "Authorization: Bearer <key>" (any non-empty key, else 401)
// and answers {"status":200,"error":null,"messages":{"success":true},"transactions":[…]}: the
// transfers booked to `account_number` (every account when absent) dated on or after
// `transaction_date_min` ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"), newest first, at most `limit`
// (1 to 5000, default 100). Amounts are texts with two decimals, as the service writes them; dates,
// in the filter and in the answer, are the bank's time (UTC+7), to the second. Bookings survive a
// restart (state file); at most kMaxTransactions are kept.
class BankTransactionService final : public SandboxService {
public:
    // The receiving account the program uses in sandbox mode.
    static constexpr const char* kBankCode = "MB";
    static constexpr const char* kAccountNumber = "0123456789";
    static constexpr const char* kAccountHolder = "VELANTIS SANDBOX";
    static constexpr int kDefaultLimit = 100;
    static constexpr int kMaxLimit = 5000;
    static constexpr int kMaxTransactions = 1000;
    // The bank's time: Vietnam's, which has no daylight saving.
    static constexpr int kUtcOffsetSeconds = 7 * 60 * 60;

    struct Booking {
        qint64 id = 0;
        QString accountNumber;
        QString content;
        qint64 amount = 0;
        QDateTime date; // in the bank's time (UTC+7), whole seconds
    };

    QString name() const override { return QStringLiteral("banktransactions"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override;

    // An incoming transfer at the instant `date` (any zone), now when invalid. Answers the booking's id.
    qint64 book(const QString& content, qint64 amount, QDateTime date = {},
                const QString& accountNumber = QString::fromLatin1(kAccountNumber));
    const QList<Booking>& bookings() const { return bookings_; }

private:
    LocalHttpResponse list(const LocalHttpRequest& request) const;
    LocalHttpResponse admin(const LocalHttpRequest& request);

    QList<Booking> bookings_;
    qint64 nextId_ = 1;
};

} // namespace velantis::sandbox

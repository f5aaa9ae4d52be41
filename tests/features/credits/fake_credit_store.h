#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "features/credits/credit_store_services.h"

namespace velantis::test {

// One held read: it goes on once opened.
class ReadGate final : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open()
    {
        open_ = true;
        emit opened();
    }

signals:
    void opened();

private:
    bool open_ = false;
};

// Recording stand-ins for the store's services. Checks answer `checkAnswer` at once, or, while
// holding, wait until release(answer); the destructor releases what still waits with false. A true
// answer is the transfer `transferId`, unless the check names it as spent. A membership or history
// read answers what the fields hold when it starts, or a failed read while `membershipFails` or
// `historyFails` is set; while `holdReads` is set it is numbered in start order (from 0) and answers
// only once releaseRead(its number) is called, or the fake goes.
class FakeCreditStore final : public QObject {
    Q_OBJECT
public:
    struct Check {
        qint64 price;
        QString code;
        QDateTime openedAt;
        QSet<QString> spent;
    };

    ~FakeCreditStore() override;

    CreditStoreServices services();

    QString uid = QStringLiteral("buyer-uid");
    // Another account signs in ("" signs out): uid changes and accountChanges is told.
    void switchAccount(const QString& to);
    int credits = 0;
    std::optional<QVariantMap> membership;
    QList<QVariantMap> transactions;
    bool loadFails = false;
    bool membershipFails = false;
    bool historyFails = false;
    int loads = 0;
    int membershipReads = 0;
    int historyReads = 0;
    bool holdReads = false;
    int heldReads() const { return int(heldReads_.size()); }
    void releaseRead(int number);

    bool checkAnswer = false;
    QString transferId = QStringLiteral("tx-1");
    bool holdChecks = false;
    QList<Check> checks;
    void release(bool answer);

    enum class Purchase {
        Applied,
        Refused,
        TransferUsed,
        TransferUsedByAnother,
        AccountChanged,
        AccountChangedAfterCommit,
        NotConfirmed,
        Throws
    };
    Purchase purchase = Purchase::Applied;
    QStringList purchases;
    QStringList purchaseTransfers;
    QStringList purchaseUids;
    // Runs while a purchase is in flight, before it answers.
    std::function<void()> duringPurchase;

signals:
    void released(bool answer);
    void accountChanged();

private:
    QCoro::Task<void> heldRead();
    QCoro::Task<int> getCredits();
    QCoro::Task<MembershipRead> readMembership();
    QCoro::Task<HistoryRead> readTransactions();
    QCoro::Task<PlanPurchase> purchaseMonthlyPlan(QString planId, QString transferId, QString buyer);
    QCoro::Task<std::optional<BankTransaction>> checkPayment(qint64 price, QString code, QDateTime openedAt,
                                                             QSet<QString> spent);

    QList<std::shared_ptr<ReadGate>> heldReads_;
};

} // namespace velantis::test

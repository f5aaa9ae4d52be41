#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/credits/credit_store_services.h"

namespace velantis::test {

// Recording stand-ins for the store's services. Checks answer `checkAnswer` at once, or, while
// holding, wait until release(answer); the destructor releases what still waits with false. A true
// answer is the transfer `transferId`, unless the check names it as spent.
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
    int credits = 0;
    std::optional<QVariantMap> membership;
    QList<QVariantMap> transactions;
    bool loadFails = false;
    int loads = 0;

    bool checkAnswer = false;
    QString transferId = QStringLiteral("tx-1");
    bool holdChecks = false;
    QList<Check> checks;
    void release(bool answer);

    enum class Purchase { Applied, Refused, TransferUsed, TransferUsedByAnother, NotConfirmed, Throws };
    Purchase purchase = Purchase::Applied;
    QStringList purchases;
    QStringList purchaseTransfers;

signals:
    void released(bool answer);

private:
    QCoro::Task<int> getCredits();
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    QCoro::Task<QList<QVariantMap>> getTransactions();
    QCoro::Task<PlanPurchase> purchaseMonthlyPlan(QString planId, QString transferId);
    QCoro::Task<std::optional<BankTransaction>> checkPayment(qint64 price, QString code, QDateTime openedAt,
                                                             QSet<QString> spent);
};

} // namespace velantis::test

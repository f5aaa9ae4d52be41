#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/credits/credit_store_services.h"

namespace velantis::test {

// Recording stand-ins for the store's services. Checks answer `checkAnswer` at once, or, while
// holding, wait until release(answer); the destructor releases what still waits with false.
class FakeCreditStore final : public QObject {
    Q_OBJECT
public:
    struct Check {
        qint64 price;
        QString code;
        QDate day;
    };

    ~FakeCreditStore() override;

    CreditStoreServices services();

    int credits = 0;
    std::optional<QVariantMap> membership;
    QList<QVariantMap> transactions;
    bool loadFails = false;
    int loads = 0;

    bool checkAnswer = false;
    bool holdChecks = false;
    QList<Check> checks;
    void release(bool answer);

    enum class Purchase { Applied, Refused, Throws };
    Purchase purchase = Purchase::Applied;
    QStringList purchases;

signals:
    void released(bool answer);

private:
    QCoro::Task<int> getCredits();
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    QCoro::Task<QList<QVariantMap>> getTransactions();
    QCoro::Task<bool> purchaseMonthlyPlan(QString planId);
    QCoro::Task<bool> checkPayment(qint64 price, QString code, QDate day);
};

} // namespace velantis::test

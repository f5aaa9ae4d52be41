#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "platform/document_path.h"

namespace velantis {

class CreditAccount;
class CreditService;
class SerialQueue;

// The operations of CreditService that change a balance — one deduction per paid tool and the
// monthly plan purchase — and the history and membership reads (the voucher redemption is
// CreditVouchers).
//
// Every balance change (and the clearing of an expired membership) takes its turn in the service's
// balance queue and reads the account afresh in its turn, so that changes never overwrite each
// other. A balance that could not be read is never taken for 0: such an operation writes nothing
// and fails. A failed balance write is a failure (no history entry, nothing published); a history
// entry that cannot be appended after a good write is only a diagnostic line. New balances are
// published through the service's notifyCredits. UI thread only; lives as long as its service.
class CreditOperations final {
public:
    CreditOperations(CreditService& service, CreditAccount& account, SerialQueue& balanceQueue);
    CreditOperations(const CreditOperations&) = delete;
    CreditOperations& operator=(const CreditOperations&) = delete;

    QCoro::Task<bool> deductForVideo(QString resolution, int durationSeconds, QString videoModelId);
    QCoro::Task<bool> deductForDance(int durationSeconds, QString resolution);
    QCoro::Task<bool> deductForExtract(QString imageModelId);
    QCoro::Task<bool> deductForMultiAngle(QString imageModelId);
    QCoro::Task<bool> deductForBanner(QString imageModelId);
    QCoro::Task<bool> deductForFood(QString imageModelId);
    QCoro::Task<bool> deductForPtsAi(QString toolId, QString toolName);
    QCoro::Task<bool> deductForWorkflowNode(QString nodeTypeId, QString nodeName);

    QCoro::Task<bool> addTransaction(QString type, qint64 amount, QString description);
    QCoro::Task<QList<QVariantMap>> getTransactions();
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    QCoro::Task<bool> purchaseMonthlyPlan(QString planId);

private:
    // What one deduction charges and records.
    struct Charge {
        qint64 price = 0;
        QString type;
        QString description;
        bool freeIsPaid = false; // a price of 0 or less succeeds without any write (workflow nodes)
        std::function<QString(qint64 newBalance)> diagnostic; // the line after the charge, if any
    };

    // users/{uid} of whoever is signed in now.
    DocumentPath userDoc() const;
    QCoro::Task<bool> deduct(Charge charge);

    CreditService& service_;
    CreditAccount& account_;
    SerialQueue& balanceQueue_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "core/account/charge_outcome.h"
#include "core/account/credit_account.h"
#include "core/account/credit_reads.h"
#include "core/account/plan_purchase.h"
#include "platform/document_path.h"

namespace velantis {

class CreditService;
class DocumentTransaction;
class SerialQueue;

// The operations of CreditService that change a balance — one deduction per paid tool and the
// monthly plan purchase — and the history and membership reads (the voucher redemption is
// CreditVouchers). A plan purchase is paid by one bank transfer, which it marks as spent in the
// same transaction (bank_transactions/{id}); a transfer already marked pays nothing, and a mark the
// rules refuse to read is another account's.
//
// Every balance change (and the clearing of an expired membership) takes its turn in the service's
// balance queue; reads that change nothing take none. A deduction or plan purchase is one document
// transaction on users/{uid} (see changeBalance), so that neither this process nor another device
// overwrites a balance written in between, and its history entry is created in the same commit, at
// an id drawn once per operation.
// A balance that could not be read is never taken for 0: such an operation writes nothing and
// fails. When a commit's answer is lost (or is a server error, which leaves its fate open too),
// the change is settled by running it again: the entry, read first, tells whether that commit was
// applied. One that cannot be settled is "not confirmed", never a failure, and the next balance
// read publishes what it finds. A change stops, sending nothing more, once its account is no longer
// the one signed in (CreditAccount::runBalanceChange). New balances are published through the
// service's notifyCredits.
// UI thread only; lives as long as its service.
class CreditOperations final {
public:
    CreditOperations(CreditService& service, CreditAccount& account, SerialQueue& balanceQueue);
    CreditOperations(const CreditOperations&) = delete;
    CreditOperations& operator=(const CreditOperations&) = delete;

    QCoro::Task<ChargeOutcome> deductForVideo(QString resolution, int durationSeconds, QString videoModelId,
                                              QString uid);
    QCoro::Task<ChargeOutcome> deductForDance(int durationSeconds, QString resolution, QString uid);
    QCoro::Task<ChargeOutcome> deductForExtract(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForMultiAngle(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForBanner(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForFood(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForPtsAi(QString toolId, QString toolName, QString uid);
    QCoro::Task<ChargeOutcome> deductForWorkflowNode(QString nodeTypeId, QString nodeName, QString uid);

    // A history entry (TransactionRecord) below `user`, created by a balance change in its own
    // commit: at an id drawn here, once per operation, so that a re-run finds it.
    struct HistoryEntry {
        DocumentPath path;
        QVariantMap fields;
    };
    static HistoryEntry historyEntry(const DocumentPath& user, const QString& type, qint64 amount,
                                     const QString& description);
    // The history and the membership as CreditService reads them (see there); getTransactions and
    // getMembership answer a failed read as empty or none.
    QCoro::Task<HistoryRead> readTransactions();
    QCoro::Task<QList<QVariantMap>> getTransactions();
    QCoro::Task<MembershipRead> readMembership();
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    QCoro::Task<PlanPurchase> purchaseMonthlyPlan(QString planId, QString transferId, QString uid);

private:
    // What one deduction charges and records.
    struct Charge {
        QString uid; // the account charged; refused unless it is still the one signed in
        qint64 price = 0;
        QString type;
        QString description;
        bool freeIsPaid = false; // a price of 0 or less succeeds without any write (workflow nodes)
        std::function<QString(qint64 newBalance)> diagnostic; // the line after the charge, if any
    };

    // An image tool's charge: its type and a description naming the tool and the image model.
    static Charge imageCharge(QString uid, qint64 price, QString type, const char* label,
                              const QString& imageModelId);

    // A document a balance change creates beside the account, in the same transaction, to record
    // that something may be used only once: when it exists already, the change writes nothing.
    struct OnceMarker {
        DocumentPath path;
        QVariantMap fields;
    };
    // One balance change, as one document transaction on the account.
    struct BalanceChange {
        bool committed = false;      // the transaction went through, with or without a write
        bool unconfirmed = false;    // a commit's answer was lost and could not be settled
        bool accountChanged = false; // it stopped, sending nothing more: its account left
        bool commitSent = false;     // a commit of it had been sent, whatever its answer
        bool recorded = false;       // its history entry was there: an earlier, unanswered commit applied it
        bool read = false;           // the account was read in its last run
        bool markerTaken = false;    // the change's marker existed (or was refused): nothing was written
        QString markerOwner;         // the taken marker's uid; "" when it was refused or names none
        CreditAccount::AccountRead account;
        std::optional<QVariantMap> written; // what was merged into the account, if anything
    };
    // From the account as read inside the transaction: the fields to merge into it, or none to
    // leave it as it is.
    using BalanceDecision = std::function<std::optional<QVariantMap>(const CreditAccount::AccountRead&)>;

    // users/{uid} of whoever is signed in now.
    DocumentPath userDoc() const;
    // Runs the change for the account of `user`, re-running it on a conflict within the document
    // client's limits and settling a commit whose answer was lost, until that account leaves. A
    // commit keeps the account's lock flag and balance as read (unpublished). Throws when the
    // account's credits is not a whole number.
    QCoro::Task<BalanceChange> changeBalance(DocumentPath user, HistoryEntry entry, BalanceDecision decide,
                                             std::optional<OnceMarker> marker = std::nullopt);
    static QCoro::Task<void> balanceBody(DocumentTransaction& transaction, DocumentPath user,
                                         HistoryEntry entry, BalanceDecision decide,
                                         std::optional<OnceMarker> marker,
                                         std::shared_ptr<BalanceChange> change);
    QCoro::Task<ChargeOutcome> deduct(Charge charge);

    // What a plan purchase credits and records, from the plan as configured.
    struct PlanOrder {
        QString planId;
        QString name;
        qint64 credits = 0; // the plan's credits and bonus
        qint64 periodMs = 0;
        DocumentPath transfer; // the paying transfer's mark
    };
    // None when the plan is unknown or its sums leave the integer range, or the transfer id cannot
    // name a document; throws when the plan is malformed.
    std::optional<PlanOrder> planOrder(const QString& planId, const QString& transferId) const;
    // The account's new credits and membership, for a period starting now.
    static BalanceDecision planDecision(const PlanOrder& order);
    // What the purchase's balance change came to, published when it applied the plan.
    PlanPurchase purchaseOutcome(const BalanceChange& change, const QString& planId, const QString& uid);

    CreditService& service_;
    CreditAccount& account_;
    SerialQueue& balanceQueue_;
};

} // namespace velantis

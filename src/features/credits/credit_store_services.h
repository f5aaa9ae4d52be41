#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "core/account/credit_reads.h"
#include "core/account/plan_purchase.h"
#include "core/app/bank_transaction.h"

namespace velantis {

// What the credit store and the payment page ask of the services, one function each, so that tests
// decide the outcomes without a network. product() gives CreditService and SepayService. Plans,
// prices and the balance stream are read from CreditService itself. Each function returns a task
// that has started; none keeps a reference to its caller.
struct CreditStoreServices {
    std::function<QCoro::Task<int>()> getCredits;
    // Each tells a failed read from an account without a plan or without history.
    std::function<QCoro::Task<MembershipRead>()> readMembership;
    std::function<QCoro::Task<HistoryRead>()> readTransactions;
    // Credits the plan to `uid` only, the account the payment page was opened for.
    std::function<QCoro::Task<PlanPurchase>(QString planId, QString transferId, QString uid)>
        purchaseMonthlyPlan;
    std::function<QCoro::Task<std::optional<BankTransaction>>(qint64 price, QString transferCode,
                                                              QDateTime openedAt, QSet<QString> spent)>
        checkPayment;
    // The signed-in account, whose transfer codes the payment page makes.
    std::function<QString()> uid;
    // Calls `changed` after every sign-in, sign-out or switch of account (uid() then names the one
    // signed in), for as long as `context` lives.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> accountChanges;

    static CreditStoreServices product();
};

} // namespace velantis

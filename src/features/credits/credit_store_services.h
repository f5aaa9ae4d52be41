#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace velantis {

// What the credit store and the payment page ask of the services, one function each, so that tests
// decide the outcomes without a network. product() gives CreditService and SepayService. Plans,
// prices and the balance stream are read from CreditService itself. Each function returns a task
// that has started; none keeps a reference to its caller.
struct CreditStoreServices {
    std::function<QCoro::Task<int>()> getCredits;
    std::function<QCoro::Task<std::optional<QVariantMap>>()> getMembership;
    std::function<QCoro::Task<QList<QVariantMap>>()> getTransactions;
    std::function<QCoro::Task<bool>(QString planId)> purchaseMonthlyPlan;
    std::function<QCoro::Task<bool>(qint64 price, QString transferCode, QDate day)> checkPayment;

    static CreditStoreServices product();
};

} // namespace velantis

#include "features/credits/fake_credit_store.h"

#include <QCoroSignal>

#include "platform/app_exception.h"

namespace velantis::test {

FakeCreditStore::~FakeCreditStore()
{
    emit released(false);
}

CreditStoreServices FakeCreditStore::services()
{
    return {
        [this] { return getCredits(); },
        [this] { return getMembership(); },
        [this] { return getTransactions(); },
        [this](QString planId) { return purchaseMonthlyPlan(std::move(planId)); },
        [this](qint64 price, QString code, QDate day) { return checkPayment(price, std::move(code), day); },
    };
}

void FakeCreditStore::release(bool answer)
{
    holdChecks = false;
    emit released(answer);
}

QCoro::Task<int> FakeCreditStore::getCredits()
{
    ++loads;
    if (loadFails)
        throw AppException(QStringLiteral("offline"));
    co_return credits;
}

QCoro::Task<std::optional<QVariantMap>> FakeCreditStore::getMembership()
{
    co_return membership;
}

QCoro::Task<QList<QVariantMap>> FakeCreditStore::getTransactions()
{
    co_return transactions;
}

QCoro::Task<bool> FakeCreditStore::purchaseMonthlyPlan(QString planId)
{
    purchases.append(planId);
    if (purchase == Purchase::Throws)
        throw AppException(QStringLiteral("write refused"));
    co_return purchase == Purchase::Applied;
}

QCoro::Task<bool> FakeCreditStore::checkPayment(qint64 price, QString code, QDate day)
{
    checks.append({price, code, day});
    if (!holdChecks)
        co_return checkAnswer;
    const bool answer = co_await qCoro(this, &FakeCreditStore::released);
    co_return answer;
}

} // namespace velantis::test

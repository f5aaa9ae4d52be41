/*
 * Answers the credit store's services from fields a test sets, and records what each service was
 * asked. services() hands the store lambdas that call back into this object, so the fake must
 * outlive any store that uses them. Membership and history reads can be parked on ReadGate gates
 * until releaseRead opens them by index. Payment checks can be parked until release() emits
 * released with the answer. Destroying the fake emits released(false) and opens every gate still
 * closed, so no parked coroutine is left waiting on it.
 */
#include "features/credits/fake_credit_store.h"

#include <QCoroSignal>

#include <gtest/gtest.h>

#include "platform/app_exception.h"

namespace velantis::test {

FakeCreditStore::~FakeCreditStore()
{
    emit released(false);
    for (const std::shared_ptr<ReadGate>& gate : std::as_const(heldReads_)) {
        if (!gate->isOpen())
            gate->open();
    }
}

CreditStoreServices FakeCreditStore::services()
{
    // Each lambda captures this and forwards to the member of the same name.
    return {
        [this] { return getCredits(); },
        [this] { return readMembership(); },
        [this] { return readTransactions(); },
        [this](QString planId, QString transfer, QString buyer) {
            return purchaseMonthlyPlan(std::move(planId), std::move(transfer), std::move(buyer));
        },
        [this](qint64 price, QString code, QDateTime openedAt, QSet<QString> spent) {
            return checkPayment(price, std::move(code), std::move(openedAt), std::move(spent));
        },
        [this] { return uid; },
        [this](QObject* context, std::function<void()> changed) {
            // Connecting with context removes the connection when context is destroyed; the
            // connection is returned to the caller.
            return connect(this, &FakeCreditStore::accountChanged, context, std::move(changed));
        },
    };
}

void FakeCreditStore::switchAccount(const QString& to)
{
    uid = to;
    emit accountChanged();
}

void FakeCreditStore::release(bool answer)
{
    // Cleared first, so checks started after the release answer at once with checkAnswer.
    holdChecks = false;
    emit released(answer);
}

void FakeCreditStore::releaseRead(int number)
{
    // Indexes count held reads in the order they were parked; an index out of range fails the test
    // instead of crashing it.
    if (number >= heldReads_.size()) {
        ADD_FAILURE() << "no held read " << number;
        return;
    }
    heldReads_.at(number)->open();
}

QCoro::Task<void> FakeCreditStore::heldRead()
{
    // With holdReads off, reads answer at once.
    if (!holdReads)
        co_return;
    // The shared gate stays alive while awaited, even after the destructor opens it.
    const std::shared_ptr<ReadGate> gate = heldReads_.emplace_back(std::make_shared<ReadGate>());
    co_await qCoro(gate.get(), &ReadGate::opened);
}

QCoro::Task<int> FakeCreditStore::getCredits()
{
    ++loads;
    // loads is counted before the throw, so failed loads are counted too.
    if (loadFails)
        throw AppException(QStringLiteral("offline"));
    co_return credits;
}

QCoro::Task<MembershipRead> FakeCreditStore::readMembership()
{
    ++membershipReads;
    // The answer is fixed before any hold, so changing the fields while a read is held does not
    // change what that read returns.
    const MembershipRead answer =
        membershipFails ? MembershipRead{std::nullopt, true} : MembershipRead{membership, false};
    co_await heldRead();
    co_return answer;
}

QCoro::Task<HistoryRead> FakeCreditStore::readTransactions()
{
    ++historyReads;
    const HistoryRead answer = historyFails ? HistoryRead{{}, true} : HistoryRead{transactions, false};
    co_await heldRead();
    co_return answer;
}

QCoro::Task<PlanPurchase> FakeCreditStore::purchaseMonthlyPlan(QString planId, QString transfer,
                                                               QString buyer)
{
    purchases.append(planId);
    purchaseTransfers.append(transfer);
    purchaseUids.append(buyer);
    if (duringPurchase)
        duringPurchase();
    switch (purchase) {
    case Purchase::Throws:
        throw AppException(QStringLiteral("write refused"));
    case Purchase::Applied:
        co_return PlanPurchase::Applied;
    case Purchase::TransferUsed:
        co_return PlanPurchase::TransferUsed;
    case Purchase::TransferUsedByAnother:
        co_return PlanPurchase::TransferUsedByAnother;
    case Purchase::AccountChanged:
        co_return PlanPurchase::AccountChanged;
    case Purchase::AccountChangedAfterCommit:
        co_return PlanPurchase::AccountChangedAfterCommit;
    case Purchase::NotConfirmed:
        co_return PlanPurchase::NotConfirmed;
    // Refused leaves the switch and answers NotApplied.
    case Purchase::Refused:
        break;
    }
    co_return PlanPurchase::NotApplied;
}

QCoro::Task<std::optional<BankTransaction>>
FakeCreditStore::checkPayment(qint64 price, QString code, QDateTime openedAt, QSet<QString> spent)
{
    // Every check is recorded, held or not, with the spent set it was given.
    checks.append({price, code, openedAt, spent});
    bool answer = checkAnswer;
    if (holdChecks)
        answer = co_await qCoro(this, &FakeCreditStore::released);
    // A transfer already in spent is never returned, so a page that marked it spent is not matched
    // by it again.
    if (!answer || spent.contains(transferId))
        co_return std::nullopt;
    BankTransaction transaction;
    transaction.id = transferId;
    transaction.content = code;
    transaction.amountWhole = price;
    co_return transaction;
}

} // namespace velantis::test

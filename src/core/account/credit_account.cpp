/*
 * Keeps the signed-in user's account state: it reads users/{uid} through FirestoreService and
 * writes it through DocumentClient transactions. Every read captures the uid when it starts and
 * checks stillSignedIn after its await before storing anything in the service or the cache, so a
 * late answer for an account that has since signed out is returned but not kept. Among the reads,
 * keepRead is the only path that publishes a balance, and only while unsettledUid_ names that
 * account; markUnsettled sets that mark, and settled or accountChanged clears it. initUser holds a
 * balanceQueue_ turn around its sign-up transaction and ends the turn before acting on the result.
 */
#include "core/account/credit_account.h"

#include "core/account/credit_common.h"
#include "core/account/credit_config.h"
#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/serial_queue.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/document_client.h"
#include "platform/transport_exception.h"

namespace velantis {

using credit::balanceOf;
using credit::isTrue;
using credit::printLine;
using credit::signedIn;

CreditAccount::CreditAccount(CreditService& service, CreditConfig& config, SerialQueue& balanceQueue)
    : service_(service), config_(config), balanceQueue_(balanceQueue)
{
}

CreditAccount::AccountRead CreditAccount::accountOf(const QVariantMap& fields)
{
    // Any fields map passed in counts as a successful read, so ok is set unconditionally.
    // balanceOf throws the BadAnswer TransportException built by malformedAccount for a
    // non-integral or out-of-range credits value.
    AccountRead account;
    account.ok = true;
    account.locked = isTrue(fields.value(QStringLiteral("locked")));
    account.balance = balanceOf(fields);
    return account;
}

void CreditAccount::markUnsettled(const QString& uid)
{
    // A lost answer for an account that is no longer signed in leaves the current mark as it was.
    if (stillSignedIn(uid))
        unsettledUid_ = uid;
}

QCoro::Task<DocumentResult> CreditAccount::runBalanceChange(QString uid, DocumentClient::TransactionBody body)
{
    // Marked when the first answer is lost, not once settling ends: by then the account's listener
    // may have published the balance already.
    std::function<void()> answerLost = [this, uid] { markUnsettled(uid); };
    // Both callbacks capture this by pointer and uid by value, so this object must outlive the
    // transaction.
    DocumentClient::AccountCheck ownerSignedIn = [this, uid] { return stillSignedIn(uid); };
    co_return co_await DocumentClient::instance().runSettledTransaction(
        std::move(body), std::move(answerLost), std::move(ownerSignedIn));
}

void CreditAccount::accountChanged(const QString& uid)
{
    // The mark survives only when the new account is the unsettled one. For example, after signing
    // out and back in as that same uid, the next read still publishes.
    if (unsettledUid_ != uid)
        unsettledUid_.clear();
}

bool CreditAccount::stillSignedIn(const QString& uid) const
{
    return service_.uid() == uid;
}

QCoro::Task<int> CreditAccount::getCredits()
{
    const QString uid = service_.uid();
    if (!signedIn(uid))
        co_return 0;
    const std::optional<QVariantMap> fields =
        co_await FirestoreService::instance().getDocument(credit::userDocument(uid));
    // When getDocument gives no fields, the 0 is cached directly rather than through keepRead, so
    // it is never published, even for an unsettled account.
    const int balance = fields ? balanceOf(*fields) : 0;
    // The account changed during the await: the caller gets the balance, and the cache is left
    // alone.
    if (!stillSignedIn(uid))
        co_return balance;
    if (fields)
        keepRead(uid, balance);
    else
        cachedCredits_ = balance;
    co_return balance;
}

void CreditAccount::keepRead(const QString& uid, int balance)
{
    cachedCredits_ = balance;
    if (unsettledUid_ == uid)
        service_.notifyCredits(balance);
}

QCoro::Task<int> CreditAccount::readCredits()
{
    const QString uid = service_.uid();
    if (!signedIn(uid))
        co_return 0;
    const FirestoreService::DocumentRead read =
        co_await FirestoreService::instance().readDocument(credit::userDocument(uid));
    if (!read.ok) {
        printLine(QStringLiteral("CreditService: balance could not be read"));
        // Rethrows the read's own failure when it has one, or else a BadAnswer TransportException.
        throw read.failure.value_or(TransportException(TransportException::Kind::BadAnswer));
    }
    // A successful read of a missing document yields 0. Unlike getCredits, this 0 goes through
    // keepRead and can be published.
    const int balance = read.fields ? balanceOf(*read.fields) : 0;
    if (stillSignedIn(uid))
        keepRead(uid, balance);
    co_return balance;
}

QCoro::Task<bool> CreditAccount::checkLocked()
{
    const QString uid = service_.uid();
    if (!signedIn(uid))
        co_return false;
    const std::optional<QVariantMap> fields =
        co_await FirestoreService::instance().getDocument(credit::userDocument(uid));
    // A failed read and a missing document both count as unlocked.
    const bool locked = fields && isTrue(fields->value(QStringLiteral("locked")));
    if (stillSignedIn(uid))
        service_.isLocked = locked;
    co_return locked;
}

QCoro::Task<CreditAccount::AccountRead> CreditAccount::readAccount()
{
    const QString uid = service_.uid();
    // The default AccountRead has ok false.
    if (!signedIn(uid))
        co_return AccountRead{};
    const FirestoreService::DocumentRead read =
        co_await FirestoreService::instance().readDocument(credit::userDocument(uid));
    if (!read.ok) {
        printLine(QStringLiteral("CreditService: account could not be read, nothing changed"));
        co_return AccountRead{};
    }
    // A missing document becomes an empty map: ok is true, the account is unlocked, and the
    // balance is 0.
    const AccountRead account = accountOf(read.fields.value_or(QVariantMap()));
    if (stillSignedIn(uid)) {
        service_.isLocked = account.locked;
        // balanceOf limits the balance to int range, so this cast loses nothing.
        keepRead(uid, int(account.balance));
    }
    co_return account;
}

QCoro::Task<void> CreditAccount::signUpBody(DocumentTransaction& transaction, DocumentPath path,
                                            bool costsKnown, std::shared_ptr<SignUp> result)
{
    // The body may run several times; only its last run counts.
    *result = SignUp{};
    const DocumentSnapshot account = co_await transaction.get(path);
    // The lock is checked before initialization, so a locked account reports Locked even if it was
    // initialized earlier.
    if (account.exists && isTrue(account.fields.value(QStringLiteral("locked")))) {
        result->outcome = SignUpOutcome::Locked;
        co_return;
    }
    if (account.exists && isTrue(account.fields.value(QStringLiteral("initialized")))) {
        result->outcome = SignUpOutcome::Existing;
        result->balance = balanceOf(account.fields);
        co_return;
    }
    // Unknown costs matter only for a new account; existing and locked accounts have already
    // returned above.
    if (!costsKnown)
        throw AppException(
            QStringLiteral("The sign-up bonus is unknown: config/credit_costs could not be read"));
    const qint64 bonus = service_.signupBonus;
    // The bonus has to fit an int because the result keeps it as one. For example, a configured
    // bonus of 3000000000 throws here.
    if (!credit::fitsBalance(bonus))
        throw AppException(QStringLiteral("The configured sign-up bonus is out of range"));
    transaction.set(
        path, {{QStringLiteral("credits"), qlonglong(bonus)}, {QStringLiteral("initialized"), true}}, true);
    // The history entry is written in the same transaction as the balance, so the bonus and its
    // record commit together or not at all.
    transaction.create(path.child(QStringLiteral("transactions")),
                       {{QStringLiteral("type"), QStringLiteral("signup_bonus")},
                        {QStringLiteral("amount"), qlonglong(bonus)},
                        {QStringLiteral("description"), QStringLiteral("Xu chào mừng")},
                        {QStringLiteral("createdAt"), Clock::instance().now()}});
    result->outcome = SignUpOutcome::New;
    result->balance = int(bonus);
}

QCoro::Task<void> CreditAccount::initUser()
{
    const QString uid = service_.uid();
    if (!signedIn(uid))
        co_return;
    config_.startConfigPolling();
    const DocumentPath path = credit::userDocument(uid);

    // The turn is held across the costs check and the transaction, so no other balance change in
    // this queue runs in between.
    SerialQueue::Turn turn = co_await balanceQueue_.next();
    const bool costsKnown = co_await config_.ensureCostsKnown();
    auto result = std::make_shared<SignUp>();
    // A named body: g++ 12 mishandles a temporary std::function inside a co_await expression.
    DocumentClient::TransactionBody body = [this, path, costsKnown,
                                            result](DocumentTransaction& transaction) {
        return signUpBody(transaction, path, costsKnown, result);
    };
    const DocumentResult committed = co_await DocumentClient::instance().runTransaction(std::move(body));
    // Ended before the error check, so the queue moves on whether or not the commit succeeded.
    turn.end();
    if (!committed)
        throw AppException(committed.error);
    // The account that signed in meanwhile has an initUser of its own.
    if (!stillSignedIn(uid))
        co_return;

    // Every outcome sets isLocked and publishes a balance; a locked account always publishes 0,
    // whatever it stores.
    switch (result->outcome) {
    case SignUpOutcome::Locked:
        service_.isLocked = true;
        service_.notifyCredits(0);
        printLine(QStringLiteral("CreditService: Account is LOCKED"));
        break;
    case SignUpOutcome::New:
        service_.isLocked = false;
        service_.notifyCredits(result->balance);
        printLine(QStringLiteral("CreditService: New user +") + QString::number(result->balance) +
                  QStringLiteral(" credits (atomic)"));
        break;
    case SignUpOutcome::Existing:
        service_.isLocked = false;
        service_.notifyCredits(result->balance);
        printLine(QStringLiteral("CreditService: Existing user, credits=") +
                  QString::number(result->balance));
        break;
    }
}

} // namespace velantis

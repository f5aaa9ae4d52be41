// CreditService: the account state of the signed-in user — balance and lock reads, and the set-up
// of the account after every sign-in with its one-time sign-up bonus.
#include "core/account/credit_service.h"

#include <QDebug>

#include <memory>

#include "core/account/firestore_service.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/document_client.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// uid() returns the literal "anonymous" when there is no current user or the user's uid is empty.
// Every account method below treats that value as signed out and reads or writes no document.
bool signedIn(const QString& uid)
{
    return uid != QLatin1String("anonymous");
}

} // namespace

// A missing or none credits field reads as 0. Any other type that isInteger rejects throws, and so
// does an integer outside int range. A double 100.0 throws, and so does 5000000000, which is above
// the int maximum of 2147483647.
int CreditService::balanceOf(const QVariantMap& fields)
{
    const QVariant credits = fields.value(QStringLiteral("credits"));
    if (!credits.isValid() || TypedValueCodec::isNone(credits))
        return 0;
    if (!isInteger(credits))
        throw AppException(QStringLiteral("The account's credits value is not an integer"));
    if (!fitsBalance(credits.toLongLong()))
        throw AppException(QStringLiteral("The account's credits value is out of range"));
    return int(credits.toLongLong());
}

// When the document is missing the balance is 0. The result goes into cachedCredits_ without
// emitting creditsStream, unlike notifyCredits. Any throw from balanceOf leaves the task.
QCoro::Task<int> CreditService::getCredits()
{
    if (!signedIn(uid()))
        co_return 0;
    const std::optional<QVariantMap> fields = co_await FirestoreService::instance().getDocument(userDoc());
    const int balance = fields ? balanceOf(*fields) : 0;
    cachedCredits_ = balance;
    co_return balance;
}

QCoro::Task<bool> CreditService::checkLocked()
{
    if (!signedIn(uid()))
        co_return false;
    const std::optional<QVariantMap> fields = co_await FirestoreService::instance().getDocument(userDoc());
    // Only a stored boolean true locks the account. A missing document, a missing field or the
    // string "true" all leave it unlocked.
    isLocked = fields && isTrue(fields->value(QStringLiteral("locked")));
    co_return isLocked;
}

QCoro::Task<CreditService::AccountRead> CreditService::readAccount()
{
    if (!signedIn(uid()))
        co_return AccountRead{};
    const FirestoreService::DocumentRead read = co_await FirestoreService::instance().readDocument(userDoc());
    // A failed read changes neither isLocked nor cachedCredits_, and gives back a
    // default-constructed AccountRead.
    if (!read.ok) {
        printLine(QStringLiteral("CreditService: account could not be read, nothing changed"));
        co_return AccountRead{};
    }
    // A read that worked but found no document still counts as ok: it is unlocked and has balance
    // 0.
    const QVariantMap fields = read.fields.value_or(QVariantMap());
    AccountRead account;
    account.ok = true;
    account.locked = isTrue(fields.value(QStringLiteral("locked")));
    account.balance = balanceOf(fields);
    isLocked = account.locked;
    cachedCredits_ = int(account.balance);
    co_return account;
}

// Returns false only when the price document could not be read. A missing document returns true
// and keeps the resetFields defaults, where signupBonus is 0.
QCoro::Task<bool> CreditService::ensureCostsKnown()
{
    if (costsApplied_)
        co_return true;
    const FirestoreService::DocumentRead read =
        co_await FirestoreService::instance().readDocument(DocumentPath("config/credit_costs"));
    if (!read.ok)
        co_return false;
    // A snapshot that arrived meanwhile is at least as recent as this read.
    if (read.fields && !costsApplied_ && applyCosts(*read.fields))
        publishConfigChange(QString());
    co_return true;
}

QCoro::Task<void> CreditService::signUpBody(DocumentTransaction& transaction, DocumentPath path,
                                            bool costsKnown, std::shared_ptr<SignUp> result)
{
    // The body may run several times; only its last run counts.
    *result = SignUp{};
    const DocumentSnapshot account = co_await transaction.get(path);
    // Locked is checked before initialized, so an account that is both locked and initialized
    // reports Locked.
    if (account.exists && isTrue(account.fields.value(QStringLiteral("locked")))) {
        result->outcome = SignUpOutcome::Locked;
        co_return;
    }
    if (account.exists && isTrue(account.fields.value(QStringLiteral("initialized")))) {
        result->outcome = SignUpOutcome::Existing;
        result->balance = balanceOf(account.fields);
        co_return;
    }
    // This check comes after the existing-account cases, so an initialized user still signs in
    // while the price document is unreadable. Only a first set-up needs the bonus.
    if (!costsKnown)
        throw AppException(
            QStringLiteral("The sign-up bonus is unknown: config/credit_costs could not be read"));
    const qint64 bonus = signupBonus;
    if (!fitsBalance(bonus))
        throw AppException(QStringLiteral("The configured sign-up bonus is out of range"));
    // credits is set to the bonus, not increased by it. Any credits in an uninitialized document
    // are replaced.
    transaction.set(
        path, {{QStringLiteral("credits"), qlonglong(bonus)}, {QStringLiteral("initialized"), true}}, true);
    // The history entry is written in the same transaction as the balance, so both commit or
    // neither does.
    transaction.create(path.child(QStringLiteral("transactions")),
                       {{QStringLiteral("type"), QStringLiteral("signup_bonus")},
                        {QStringLiteral("amount"), qlonglong(bonus)},
                        {QStringLiteral("description"), QStringLiteral("Xu chào mừng")},
                        {QStringLiteral("createdAt"), Clock::instance().now()}});
    result->outcome = SignUpOutcome::New;
    result->balance = int(bonus);
}

QCoro::Task<void> CreditService::initUser()
{
    if (!signedIn(uid()))
        co_return;
    // This restarts every listener, and the user document listener follows whoever is signed in
    // now.
    startConfigPolling();
    const DocumentPath path = userDoc();

    // The turn covers the price read and the transaction, so other work queued on balanceQueue_
    // waits until the account is set up.
    SerialQueue::Turn turn = co_await balanceQueue_.next();
    const bool costsKnown = co_await ensureCostsKnown();
    // The body writes into this shared object on every run. Only the state from the final,
    // committed run is read after the await.
    auto result = std::make_shared<SignUp>();
    // A named body: g++ 12 mishandles a temporary std::function inside a co_await expression.
    DocumentClient::TransactionBody body = [this, path, costsKnown,
                                            result](DocumentTransaction& transaction) {
        return signUpBody(transaction, path, costsKnown, result);
    };
    const DocumentResult committed = co_await DocumentClient::instance().runTransaction(std::move(body));
    // The turn ends before the error check, so a failed commit still lets the next queued task
    // run.
    turn.end();
    if (!committed)
        throw AppException(committed.error);

    switch (result->outcome) {
    // A locked account publishes 0 whatever its stored credits are.
    case SignUpOutcome::Locked:
        isLocked = true;
        notifyCredits(0);
        printLine(QStringLiteral("CreditService: Account is LOCKED"));
        break;
    case SignUpOutcome::New:
        isLocked = false;
        notifyCredits(result->balance);
        printLine(QStringLiteral("CreditService: New user +") + QString::number(result->balance) +
                  QStringLiteral(" credits (atomic)"));
        break;
    case SignUpOutcome::Existing:
        isLocked = false;
        notifyCredits(result->balance);
        printLine(QStringLiteral("CreditService: Existing user, credits=") +
                  QString::number(result->balance));
        break;
    }
}

} // namespace velantis

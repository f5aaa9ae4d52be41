#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "platform/document_client.h"
#include "platform/document_path.h"

namespace velantis {

class CreditConfig;
class CreditService;
class DocumentTransaction;
class SerialQueue;

// The account state of CreditService's signed-in user: the last balance read or published, the
// balance and lock reads, and the set-up of the account after every sign-in.
//
// initUser runs the sign-up in one document transaction, in its turn of the service's balance
// queue, so that the bonus is granted exactly once. The reads keep what they find in the service
// (isLocked, and the cached balance here) without publishing it, except the first successful read
// after a balance change that could not be confirmed, which publishes the balance it found. A read
// belongs to the account signed in when it started: when another account (or none) is signed in by
// the time it returns, it answers its caller and keeps and publishes nothing. A failed read gives
// the failure value its operation names; a malformed account document (a balance that is not a whole
// number) and a failed sign-up transaction throw AppException. UI thread only; lives as long as its service.
class CreditAccount final {
public:
    // One read of the account document: the lock flag and the balance together.
    struct AccountRead {
        bool ok = false; // the read succeeded (a missing document is a successful read)
        bool locked = false;
        qint64 balance = 0; // credits, 0 when absent or null
    };

    CreditAccount(CreditService& service, CreditConfig& config, SerialQueue& balanceQueue);
    CreditAccount(const CreditAccount&) = delete;
    CreditAccount& operator=(const CreditAccount&) = delete;

    // The lock flag and balance of the account document's fields, a successful read. Throws when
    // credits is not a whole number.
    static AccountRead accountOf(const QVariantMap& fields);

    int cachedCredits() const { return cachedCredits_; }
    // Keeps a balance without publishing it.
    void keepCredits(int balance) { cachedCredits_ = balance; }
    // A balance change of `uid` may have been applied unseen (its commit's answer was lost): the
    // next successful read of that account publishes what it finds. Nothing while another account
    // is signed in.
    void markUnsettled(const QString& uid);
    // A balance change of `uid` as one settled document transaction: `uid` is marked unsettled as
    // soon as its first commit's answer is lost, and the change stops, sending nothing more, once
    // `uid` is no longer the one signed in (DocumentClient::runSettledTransaction). A sign-out and
    // back in as `uid` meanwhile does not stop it.
    QCoro::Task<DocumentResult> runBalanceChange(QString uid, DocumentClient::TransactionBody body);
    // A balance was published: nothing is owed to the screens any more.
    void settled() { unsettledUid_.clear(); }
    // The signed-in account is now `uid` (anonymous after a sign-out): what was owed to another
    // account's screens is dropped.
    void accountChanged(const QString& uid);

    QCoro::Task<int> getCredits();
    // getCredits for an action about to be paid for: a failed read throws TransportException.
    QCoro::Task<int> readCredits();
    QCoro::Task<bool> checkLocked();
    QCoro::Task<void> initUser();
    // Reads users/{uid} for an operation that may write a balance. Sets isLocked and the cached
    // balance as checkLocked and getCredits do. Throws when credits is not a whole number.
    QCoro::Task<AccountRead> readAccount();

private:
    enum class SignUpOutcome { Locked, Existing, New };
    struct SignUp {
        SignUpOutcome outcome = SignUpOutcome::Existing;
        int balance = 0;
    };

    // Whether `uid`, whose read has just returned, is still the account signed in.
    bool stillSignedIn(const QString& uid) const;
    // Keeps a balance read of `uid`, still signed in; publishes it when a change of that account
    // was left unconfirmed.
    void keepRead(const QString& uid, int balance);
    // The sign-up transaction's body: reads the account and sets up a new one.
    QCoro::Task<void> signUpBody(DocumentTransaction& transaction, DocumentPath path, bool costsKnown,
                                 std::shared_ptr<SignUp> result);

    CreditService& service_;
    CreditConfig& config_;
    SerialQueue& balanceQueue_;
    int cachedCredits_ = 0;
    // The account whose balance change was left unconfirmed; empty when none is.
    QString unsettledUid_;
};

} // namespace velantis

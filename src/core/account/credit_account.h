#pragma once

#include <QCoroTask>

#include <memory>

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
// after a balance change that could not be confirmed, which publishes the balance it found. A failed read
// gives the failure value its operation names; a malformed account document (a balance that is not a whole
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
    // A balance change could not be confirmed: the next successful read publishes what it finds.
    void markUnsettled() { unsettled_ = true; }
    // A balance was published: nothing is owed to the screens any more.
    void settled() { unsettled_ = false; }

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

    // Keeps a balance read; publishes it when a change was left unconfirmed.
    void keepRead(int balance);
    // The sign-up transaction's body: reads the account and sets up a new one.
    QCoro::Task<void> signUpBody(DocumentTransaction& transaction, DocumentPath path, bool costsKnown,
                                 std::shared_ptr<SignUp> result);

    CreditService& service_;
    CreditConfig& config_;
    SerialQueue& balanceQueue_;
    int cachedCredits_ = 0;
    bool unsettled_ = false;
};

} // namespace velantis

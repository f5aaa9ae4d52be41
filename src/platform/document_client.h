#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/document_path.h"
#include "platform/document_subscription.h"
#include "platform/document_transaction.h"
#include "platform/firestore_endpoint.h"
#include "platform/request_budget.h"
#include "platform/token_provider.h"

namespace velantis {

// Outcome of a DocumentClient write or transaction: ok, or a printable reason.
struct DocumentResult {
    bool ok = false;
    QString error;
    // Not ok, yet the transaction's commit may have been applied: it was sent and no answer came
    // (time-out, connection dropped), the answer could not be read, or the database answered with
    // an error that leaves the commit's fate open (see runTransaction).
    bool answerLost = false;
    // Not ok, and nothing more was sent: the account the change belongs to was no longer the one
    // signed in when a run was about to take its token, or once it had it (see runSettledTransaction).
    bool accountChanged = false;
    // A commit of the transaction had been sent, whatever its answer.
    bool commitSent = false;

    explicit operator bool() const { return ok; }
};

// The realtime document client, over the document database's REST interface; one shared instance.
//
//   watchDocument(path, context)  a DocumentSubscription (owned by `context`, or by the caller when
//                                 it is null) that polls the document every pollInterval() and
//                                 emits its current state first, then each change, until the
//                                 database refuses the reader (see DocumentSubscription).
//   setDocument(path, fields, merge)  replace the document, or (merge) only the given top-level
//                                 fields; creates it when missing.
//   runTransaction(body)          begin, run `body` (reads, then writes), commit. A body that
//                                 collects no writes is rolled back and counts as committed, with
//                                 no commit sent, so none can fail: always in runTransaction (a
//                                 body that decides from a single read cannot straddle its own late
//                                 commit; one that reads several uses runSettledTransaction), and in
//                                 runSettledTransaction until a commit's fate is open, as no commit
//                                 of the change can land between its reads before. After that,
//                                 runSettledTransaction needs a proof or a commit (below). A commit
//                                 that loses to a
//                                 concurrent change (ABORTED or 409, FAILED_PRECONDITION,
//                                 ALREADY_EXISTS) or finds the database busy (503, UNAVAILABLE)
//                                 re-runs the whole body, up to kMaxTransactionAttempts times within
//                                 kTransactionDeadline. Exceptions the body throws propagate after
//                                 the transaction is rolled back; they are the caller's own. A
//                                 commit whose fate is unknown ends it at once with answerLost (a
//                                 re-run could apply the change a second time): no answer, one that
//                                 cannot be read, any other 5xx, or DEADLINE_EXCEEDED, INTERNAL or
//                                 UNKNOWN (whatever the HTTP code), which the hosted database
//                                 documents as "may have completed". So does a run that gives up
//                                 after a commit answered 503: a busy database is asked again, as
//                                 it asks, but may have applied the commit all the same. From that
//                                 503 answer on, the change's requests and token waits, and the
//                                 settling after them, keep within one kSettleDeadline; a token that
//                                 has not come by then ends it with answerLost. A refusal (401 after
//                                 the replacement token, 403, any other 4xx) means nothing was
//                                 written: a plain failure.
//   runSettledTransaction(body, onAnswerLost, ownerSignedIn)
//                                 runTransaction for a body that recognises its own earlier commit
//                                 (its first read is of a document that only its writes create,
//                                 at a path drawn once outside the body). When a commit's fate is
//                                 unknown it settles: it runs the body again after each wait of
//                                 kSettleWaits, until a run ends with an answer. Settling has one
//                                 deadline, kSettleDeadline from the moment the fate was lost (from
//                                 the 503 answer, when one came before): each
//                                 re-run's requests (beginTransaction, the reads, the commit) get at
//                                 most the time left, a token that has not come when the time left
//                                 has passed on the Clock is given up, and a wait that would leave
//                                 none ends it. The waits count by their length on the Clock, the
//                                 rest by the time that passed on a monotonic clock (RequestBudget).
//                                 A token that cannot be had while settling ends it there. Still
//                                 unsettled at the end, the result has answerLost: the change may
//                                 or may not have been written. `onAnswerLost`, when given, is
//                                 called once, as soon as the first commit's fate is lost.
//                                 A run after a commit whose fate is open (settling, or an attempt
//                                 after a 503) that collects no writes ends without a commit only
//                                 when its first read found that document: the proof that the
//                                 earlier commit was written. Any other conclusion drawn without
//                                 writes may rest on reads that straddle that commit landing late
//                                 (the entry read still missing, a later read already changed), so
//                                 it sends its empty commit and the database checks the reads: OK,
//                                 the conclusion stands; ABORTED runs the body again; no answer or
//                                 a server error leaves the change unsettled, never refused.
//                                 `ownerSignedIn`, when given, tells whether the account the change
//                                 belongs to is still the one signed in (the client knows no
//                                 accounts): every run, the first included, asks it before it takes
//                                 its token and again once it has it, and a no ends the change with
//                                 accountChanged, sending nothing more (with answerLost when an
//                                 earlier commit's fate is open).
//
// Requests carry the token provider's ID token; with nobody signed in they go without one and the
// database's access rules decide. A request the database answers 401 (UNAUTHENTICATED: the token
// was revoked, or the database restarted) gets one replacement token from the provider and is sent
// once more; a transaction runs its attempt again, a subscription goes on polling. A failure to
// obtain the token (also the replacement) propagates from setDocument and runTransaction, except
// while settling and once a commit answered 503: a change that may have been written ends with
// answerLost, never an error. A subscription reports it as an error, and a failed replacement
// ends the subscription. Read values
// keep a doubleValue a double, whole or not, as the hosted SDK does. Base address as
// FirestoreEndpoint says. UI thread only.
class DocumentClient final {
public:
    using TransactionBody = std::function<QCoro::Task<void>(DocumentTransaction&)>;
    // Whether the account a change belongs to is still the one signed in.
    using AccountCheck = std::function<bool()>;

    static constexpr int kMaxTransactionAttempts = 5;
    static constexpr std::chrono::milliseconds kTransactionDeadline{30000};
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    // A short outage settles, a lasting one is reported as such; the waits leave a third of the
    // deadline to the re-runs' requests.
    static constexpr std::chrono::milliseconds kSettleDeadline{30000};
    static constexpr std::chrono::milliseconds kSettleWaits[] = {
        std::chrono::milliseconds{1000}, std::chrono::milliseconds{3000}, std::chrono::milliseconds{6000},
        std::chrono::milliseconds{10000}};
    static constexpr std::chrono::milliseconds kDefaultPollInterval{3000};
    static constexpr std::chrono::milliseconds kMinPollInterval{2000};
    static constexpr std::chrono::milliseconds kMaxPollInterval{5000};

    static DocumentClient& instance();

    DocumentSubscription* watchDocument(DocumentPath path, QObject* context);
    QCoro::Task<DocumentResult> setDocument(DocumentPath path, QVariantMap fields, bool merge);
    QCoro::Task<DocumentResult> runTransaction(TransactionBody body);
    QCoro::Task<DocumentResult> runSettledTransaction(TransactionBody body,
                                                      std::function<void()> onAnswerLost = {},
                                                      AccountCheck ownerSignedIn = {});

    // Takes effect for subscriptions made afterwards; clamped to 2–5 s.
    void setPollInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds pollInterval() const { return pollInterval_; }

    void setTokenProvider(TokenProvider provider);
    const FirestoreEndpoint& endpoint() const { return endpoint_; }

    void setBaseUrlForTest(const QString& baseUrl);
    // Each request's total time-out, kRequestTimeout unless a test shortens it.
    void setRequestTimeoutForTest(std::chrono::milliseconds timeout);
    // Back to the default token provider, the environment's endpoint, interval and time-out.
    void resetForTest();

private:
    friend class DocumentSubscription;
    friend class DocumentTransaction;

    // One answered (or failed) request.
    struct Call {
        bool ok = false;
        int httpStatus = 0;
        QString status;     // the database's status name ("ABORTED" …), when the answer has one
        QString error;      // printable reason when !ok
        QJsonDocument json; // the answer when ok
    };

    // One run of a transaction's attempts (runTransaction, the first run of runSettledTransaction,
    // or a re-run while settling) and what its attempts hand on to each other. Lives in the frame
    // of whoever runs it, and is not copied: budget() may point into it.
    struct Run {
        Run(RequestBudget* settlingBudget, AccountCheck owner, bool findsOwnCommit);
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // The time its requests and token waits may take: the settling's, or the one that started
        // at a commit answered 503; none before a commit's fate was open.
        RequestBudget* budget();
        // A commit of the change may have been applied: while settling, or after a 503.
        bool fateOpen() { return budget() != nullptr; }
        bool ownerLeft() const { return ownerSignedIn && !ownerSignedIn(); }
        // A failed end of the run, answer lost when a commit it sent was answered 503.
        DocumentResult failed(QString error) const;

        RequestBudget* const settling;    // while settling: the settling's own budget
        const AccountCheck ownerSignedIn; // none: the change keeps to no account
        // The body's first read is of a document that only its own commit creates.
        const bool findsItsOwnCommit;
        bool tokenLacking = false; // it ended because its token could not be had
        std::optional<QString> token;
        bool tokenReplaced = false; // a token refused once is replaced once…
        bool tokenRefused = false;  // …and the attempt it spoiled is made again at once
        // A commit answered 503 was run again: were the re-runs to end without an answer, that one
        // may still have been applied.
        bool busyCommit = false;
        std::optional<RequestBudget> sinceBusyCommit;
        bool commitSent = false;
        QString lastError;
    };
    // Where a step of an attempt leaves its run: the attempt goes on, the next attempt is made, or
    // the run ends with `result`.
    struct Step {
        enum class Then { GoOn, NextAttempt, End };
        Then then = Then::GoOn;
        DocumentResult result;

        static Step goOn() { return {}; }
        static Step nextAttempt() { return {Then::NextAttempt, {}}; }
        static Step end(DocumentResult result) { return {Then::End, std::move(result)}; }
    };
    // What a run's request for a token came to.
    struct RunToken {
        bool had = true; // else `error` says why none came
        std::optional<QString> token;
        QString error;
    };
    // What a failure to obtain a token does: throw as the provider does, or end the run without a
    // token (once a commit may have been applied, a change must end "not confirmed", not in error).
    enum class TokenFailure { Throws, EndsTheRun };

    DocumentClient();

    QCoro::Task<std::optional<QString>> getToken();
    // A token to use instead of `rejected`, which the database has just refused; throws as the
    // provider does.
    QCoro::Task<std::optional<QString>> replaceToken(QString rejected);
    // A token for a run, the replacement of `rejected` when there is one. With EndsTheRun a failure
    // is an answer without a token, and so is a token that has not come when `budget` (when given)
    // runs out: it is given up, not waited for.
    QCoro::Task<RunToken> runToken(std::optional<QString> rejected, const RequestBudget* budget,
                                   TokenFailure onFailure);
    // One request, given up after `timeout`; with no time at all it is not sent and fails as a
    // time-out does.
    QCoro::Task<Call> call(QByteArray method, QUrl url, std::optional<QJsonObject> body,
                           std::optional<QString> token, std::chrono::milliseconds timeout);
    // A read of one document; a 404 is a successful read of a missing document, an answer that is
    // no document object a failed read.
    QCoro::Task<Call> read(DocumentPath path, QString transactionId, std::optional<QString> token,
                           std::chrono::milliseconds timeout);
    QCoro::Task<void> rollback(QString transactionId, std::optional<QString> token,
                               std::chrono::milliseconds timeout);
    // runTransaction, held to what `run` says.
    QCoro::Task<DocumentResult> runAttempts(TransactionBody body, Run& run);
    // The wait before attempt `attempt` (2 or later); false when it would pass a deadline.
    QCoro::Task<bool> backOff(Run& run, int attempt, qint64 deadlineMs);
    // The attempt's token, asking before and after it whether the change's account is still signed
    // in; a result when the run ends there.
    QCoro::Task<std::optional<DocumentResult>> takeToken(Run& run, std::optional<QString> refused);
    // beginTransaction, the body, and the commit (or none) of one attempt.
    QCoro::Task<Step> attemptOnce(const TransactionBody& body, Run& run);
    // Runs the body; a read that failed makes the next attempt or ends the run, anything else it
    // threw propagates once the transaction is rolled back.
    QCoro::Task<Step> runBody(const TransactionBody& body, Run& run, DocumentTransaction& transaction,
                              QString transactionId);
    // A body without writes needs no commit, unless a commit's fate is open and its reads did not
    // find that commit (see runSettledTransaction).
    static bool endsWithoutCommit(Run& run, const DocumentTransaction& transaction);
    // Sends the attempt's writes (perhaps none) and reads the answer.
    QCoro::Task<Step> commit(Run& run, const DocumentTransaction& transaction, QString transactionId);
    // Whether a failed request spoiled by a refused token gets the attempt made again with a new one.
    static bool replacesToken(Run& run, bool unauthenticated);
    // The time-out of a request: the usual one, within what is left of `budget`.
    std::chrono::milliseconds timeoutWithin(const RequestBudget* budget) const;
    std::chrono::milliseconds requestTimeout() const { return requestTimeout_; }
    static DocumentSnapshot snapshotOf(const Call& read);
    static bool isContention(const Call& call);
    // A commit that was sent and got no answer that can be read: it may have been applied.
    static bool isAnswerLost(const Call& call);
    enum class CommitAnswer { RunAgain, FateUnknown, Refused };
    // What a failed commit's answer says about it: run the body again (it lost to another writer,
    // or the database was busy), perhaps applied, or refused (nothing written).
    static CommitAnswer commitAnswer(const Call& call);
    // The database did not accept the request's token (HTTP 401).
    static bool isUnauthenticated(const Call& call);
    // The database will not let this reader have the document (access rules, no valid token).
    static bool isRefusal(const Call& call);

    TokenProvider tokenProvider_;
    FirestoreEndpoint endpoint_;
    std::chrono::milliseconds pollInterval_ = kDefaultPollInterval;
    std::chrono::milliseconds requestTimeout_ = kRequestTimeout;
};

} // namespace velantis

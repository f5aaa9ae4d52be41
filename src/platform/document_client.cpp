#include "platform/document_client.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonParseError>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/typed_value_codec.h"

namespace velantis {

// A token request of a settling run, which may still be answered after the run has given up on it.
class DocumentTokenRequest final : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    bool givenUp = false;
    std::optional<QString> token;
    std::exception_ptr error;

signals:
    void ended();
};

namespace {

// Keeps the request's answer, or its failure, for whoever still waits for it.
QCoro::Task<void> answerInto(QCoro::Task<std::optional<QString>> request,
                             std::shared_ptr<DocumentTokenRequest> into)
{
    try {
        into->token = co_await std::move(request);
    } catch (...) {
        into->error = std::current_exception();
    }
    into->answered = true;
    emit into->ended();
}

// The result of a change that stopped because its account is no longer the one signed in.
DocumentResult accountLeft(DocumentResult result)
{
    result.error = QStringLiteral("The account of the change is no longer the one signed in");
    result.accountChanged = true;
    return result;
}

QString invalidPath(const DocumentPath& path)
{
    return QStringLiteral("Invalid path: ") + path.toString();
}

DocumentResult failure(QString error)
{
    return DocumentResult{false, std::move(error)};
}

} // namespace

DocumentClient& DocumentClient::instance()
{
    static DocumentClient client;
    return client;
}

DocumentClient::DocumentClient()
    : tokenProvider_(defaultTokenProvider()), endpoint_(FirestoreEndpoint::fromEnvironment())
{
    if (endpoint_.isPlainHttp())
        HttpClient::instance().setAllowLoopbackHttp(true);
}

void DocumentClient::setPollInterval(std::chrono::milliseconds interval)
{
    pollInterval_ = std::clamp(interval, kMinPollInterval, kMaxPollInterval);
}

void DocumentClient::setTokenProvider(TokenProvider provider)
{
    tokenProvider_ = std::move(provider);
}

void DocumentClient::setBaseUrlForTest(const QString& baseUrl)
{
    endpoint_ = FirestoreEndpoint::fromBaseUrl(baseUrl);
}

void DocumentClient::setRequestTimeoutForTest(std::chrono::milliseconds timeout)
{
    requestTimeout_ = timeout;
}

void DocumentClient::resetForTest()
{
    tokenProvider_ = defaultTokenProvider();
    endpoint_ = FirestoreEndpoint::fromEnvironment();
    pollInterval_ = kDefaultPollInterval;
    requestTimeout_ = kRequestTimeout;
}

QCoro::Task<std::optional<QString>> DocumentClient::getToken()
{
    if (!tokenProvider_)
        co_return std::nullopt;
    co_return co_await tokenProvider_(std::nullopt);
}

QCoro::Task<std::optional<QString>> DocumentClient::replaceToken(QString rejected)
{
    if (!tokenProvider_)
        co_return std::nullopt;
    co_return co_await tokenProvider_(std::move(rejected));
}

QCoro::Task<DocumentClient::RunToken>
DocumentClient::runToken(std::optional<QString> rejected, const RequestBudget* budget, TokenFailure onFailure)
{
    if (onFailure == TokenFailure::Throws) {
        // g++ 12 mishandles a co_await in each branch of a conditional expression.
        RunToken taken;
        if (rejected)
            taken.token = co_await replaceToken(*rejected);
        else
            taken.token = co_await getToken();
        co_return taken;
    }
    if (budget && budget->left() <= std::chrono::milliseconds{0})
        co_return RunToken{false, std::nullopt, QStringLiteral("No time left for the ID token")};
    auto request = std::make_shared<DocumentTokenRequest>();
    answerInto(rejected ? replaceToken(*rejected) : getToken(), request);
    // On the Clock, as the settling waits are: the same time in the product, and a test's own.
    std::unique_ptr<ClockTimer> bound;
    if (budget && !request->answered) {
        bound = Clock::instance().after(budget->left(), request.get(), [request = request.get()] {
            request->givenUp = true;
            emit request->ended();
        });
    }
    if (!request->answered && !request->givenUp)
        co_await qCoro(request.get(), &DocumentTokenRequest::ended);
    if (!request->answered)
        co_return RunToken{false, std::nullopt, QStringLiteral("The ID token did not come in the time left")};
    if (request->error)
        co_return RunToken{false, std::nullopt,
                           QStringLiteral("The ID token could not be had: ") +
                               describeFailure(request->error)};
    co_return RunToken{true, request->token, {}};
}

DocumentSubscription* DocumentClient::watchDocument(DocumentPath path, QObject* context)
{
    auto* subscription = new DocumentSubscription(std::move(path), context);
    subscription->start(pollInterval_);
    return subscription;
}

QCoro::Task<DocumentClient::Call> DocumentClient::call(QByteArray method, QUrl url,
                                                       std::optional<QJsonObject> body,
                                                       std::optional<QString> token,
                                                       std::chrono::milliseconds timeout)
{
    if (timeout <= std::chrono::milliseconds{0}) {
        Call none;
        none.status = QStringLiteral("DEADLINE_EXCEEDED");
        none.error = QStringLiteral("No time left for the request");
        co_return none;
    }
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeout = timeout;
    if (token)
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (body)
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await HttpClient::instance().send(request);

    Call result;
    result.httpStatus = response.status;
    if (response.error != HttpError::None) {
        result.error = response.errorText;
        co_return result;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
    if (response.status == 200) {
        if (parseError.error != QJsonParseError::NoError) {
            result.error = QStringLiteral("Malformed answer: ") + parseError.errorString();
            co_return result;
        }
        result.ok = true;
        result.json = json;
        co_return result;
    }
    // {"error": {"code": 409, "message": "…", "status": "ABORTED"}}
    const QJsonObject error = json.object().value(QLatin1String("error")).toObject();
    result.status = error.value(QLatin1String("status")).toString();
    const QString message = response.masked(error.value(QLatin1String("message")).toString());
    result.error = result.status.isEmpty()
                       ? QStringLiteral("HTTP ") + QString::number(response.status)
                       : result.status + (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
    if (result.status.isEmpty() && response.status == 401)
        result.status = QStringLiteral("UNAUTHENTICATED");
    co_return result;
}

QCoro::Task<DocumentClient::Call> DocumentClient::read(DocumentPath path, QString transactionId,
                                                       std::optional<QString> token,
                                                       std::chrono::milliseconds timeout)
{
    if (!path.isDocument())
        co_return Call{false, 0, QStringLiteral("INVALID_ARGUMENT"), invalidPath(path), {}};
    FirestoreEndpoint::QueryItems query;
    if (!transactionId.isEmpty())
        query.append({QStringLiteral("transaction"), transactionId});
    Call result = co_await call("GET", endpoint_.documentUrl(path, query), std::nullopt, token, timeout);
    if (result.ok && !result.json.isObject()) {
        // Taken for a missing document, it would make a transaction create the account anew.
        result.ok = false;
        result.error = QStringLiteral("Malformed answer: not a document");
        co_return result;
    }
    if (!result.ok && result.status.isEmpty() && result.httpStatus == 404)
        result.status = QStringLiteral("NOT_FOUND");
    if (!result.ok && result.status == QLatin1String("NOT_FOUND")) {
        result.ok = true; // a read that found no document
        result.error.clear();
        result.json = QJsonDocument();
    }
    co_return result;
}

DocumentSnapshot DocumentClient::snapshotOf(const Call& read)
{
    DocumentSnapshot snapshot;
    const QJsonObject document = read.json.object();
    if (!read.json.isObject())
        return snapshot;
    snapshot.exists = true;
    // The hosted SDK's snapshots keep a double a double, whole or not.
    snapshot.fields = TypedValueCodec::decodeFields(document.value(QLatin1String("fields")).toObject(),
                                                    TypedValueCodec::WholeDouble::Real);
    snapshot.updateTime = document.value(QLatin1String("updateTime")).toString();
    return snapshot;
}

bool DocumentClient::isContention(const Call& call)
{
    // ABORTED: the database's own conflict report. FAILED_PRECONDITION and ALREADY_EXISTS: a
    // document changed after this transaction read it (the preconditions its writes carry).
    // UNAVAILABLE: a transient fault; the whole body re-runs, so nothing is applied twice.
    static const QStringList retryable{QStringLiteral("ABORTED"), QStringLiteral("FAILED_PRECONDITION"),
                                       QStringLiteral("ALREADY_EXISTS"), QStringLiteral("UNAVAILABLE")};
    return retryable.contains(call.status);
}

bool DocumentClient::isAnswerLost(const Call& call)
{
    if (call.ok)
        return false;
    // No HTTP answer at all (time-out, connection closed), or a 200 whose body is unreadable.
    if (call.httpStatus == 0 || call.httpStatus == 200)
        return true;
    // The network layer sends a request once more when its connection drops before any answer: a
    // commit sent again finds its transaction closed, perhaps by its own first copy.
    return call.status == QLatin1String("INVALID_ARGUMENT") &&
           call.error.contains(QLatin1String("transaction"), Qt::CaseInsensitive);
}

DocumentClient::CommitAnswer DocumentClient::commitAnswer(const Call& call)
{
    if (isAnswerLost(call))
        return CommitAnswer::FateUnknown;
    // A conflict refused the commit whole. A busy database (503) asks to be asked again, and
    // mostly has not taken the commit up; as it may have, a run that ends without an answer after
    // one reports its answer lost (busyCommit in runAttempts).
    if (isContention(call) || call.httpStatus == 409 || call.httpStatus == 503)
        return CommitAnswer::RunAgain;
    // Server errors, a gateway's included: the hosted database documents these as "may have
    // completed".
    static const QStringList unknown{QStringLiteral("DEADLINE_EXCEEDED"), QStringLiteral("INTERNAL"),
                                     QStringLiteral("UNKNOWN")};
    if (call.httpStatus >= 500 || unknown.contains(call.status))
        return CommitAnswer::FateUnknown;
    return CommitAnswer::Refused;
}

std::chrono::milliseconds DocumentClient::timeoutWithin(const RequestBudget* budget) const
{
    return budget ? budget->timeoutWithin(requestTimeout_) : requestTimeout_;
}

bool DocumentClient::isUnauthenticated(const Call& call)
{
    return call.status == QLatin1String("UNAUTHENTICATED");
}

bool DocumentClient::isRefusal(const Call& call)
{
    return call.status == QLatin1String("PERMISSION_DENIED") ||
           call.status == QLatin1String("UNAUTHENTICATED") || call.httpStatus == 401 ||
           call.httpStatus == 403;
}

QCoro::Task<DocumentResult> DocumentClient::setDocument(DocumentPath path, QVariantMap fields, bool merge)
{
    std::optional<QString> token = co_await getToken();
    if (!path.isDocument())
        co_return failure(invalidPath(path));
    const FirestoreEndpoint::QueryItems mask =
        merge ? FirestoreEndpoint::updateMask(fields) : FirestoreEndpoint::QueryItems{};
    const QUrl url = endpoint_.documentUrl(path, mask);
    const QJsonObject body{{QStringLiteral("fields"), TypedValueCodec::encodeFields(fields)}};
    Call result = co_await call("PATCH", url, body, token, requestTimeout_);
    if (isUnauthenticated(result) && token) {
        token = co_await replaceToken(*token);
        if (token)
            result = co_await call("PATCH", url, body, token, requestTimeout_);
    }
    co_return result.ok ? DocumentResult{true, {}} : failure(result.error);
}

QCoro::Task<void> DocumentClient::rollback(QString transactionId, std::optional<QString> token,
                                           std::chrono::milliseconds timeout)
{
    // Frees the transaction's locks early; the database also drops it by itself, so the answer
    // does not matter.
    const QJsonObject body{{QStringLiteral("transaction"), transactionId}};
    co_await call("POST", endpoint_.methodUrl(DocumentPath::fromSegments({}), QStringLiteral("rollback")),
                  body, token, timeout);
}

DocumentClient::Run::Run(RequestBudget* settlingBudget, AccountCheck owner, bool findsOwnCommit)
    : settling(settlingBudget), ownerSignedIn(std::move(owner)), findsItsOwnCommit(findsOwnCommit)
{
}

RequestBudget* DocumentClient::Run::budget()
{
    if (settling)
        return settling;
    return sinceBusyCommit ? &*sinceBusyCommit : nullptr;
}

DocumentResult DocumentClient::Run::failed(QString error) const
{
    DocumentResult result{false, std::move(error), busyCommit};
    result.commitSent = commitSent;
    return result;
}

QCoro::Task<DocumentResult> DocumentClient::runTransaction(TransactionBody body)
{
    Run run(nullptr, {}, false);
    co_return co_await runAttempts(std::move(body), run);
}

QCoro::Task<DocumentResult> DocumentClient::runAttempts(TransactionBody body, Run& run)
{
    // The clock is asked again after each wait: a test's clock may have been replaced meanwhile.
    const qint64 deadline = Clock::instance().nowMs() + kTransactionDeadline.count();
    for (int attempt = 1; attempt <= kMaxTransactionAttempts; ++attempt) {
        std::optional<QString> refused;
        if (std::exchange(run.tokenRefused, false)) {
            --attempt;
            refused = run.token;
        } else if (attempt > 1 && !co_await backOff(run, attempt, deadline)) {
            break;
        }
        if (const std::optional<DocumentResult> ended = co_await takeToken(run, std::move(refused)))
            co_return *ended;
        Step step = co_await attemptOnce(body, run);
        if (step.then == Step::Then::End)
            co_return std::move(step.result);
    }
    co_return run.failed(QStringLiteral("Transaction gave up after repeated conflicts: ") + run.lastError);
}

QCoro::Task<bool> DocumentClient::backOff(Run& run, int attempt, qint64 deadlineMs)
{
    const std::chrono::milliseconds backoff{200LL << (attempt - 2)};
    if (Clock::instance().nowMs() + backoff.count() >= deadlineMs)
        co_return false;
    RequestBudget* const budget = run.budget();
    if (!budget) {
        co_await Clock::instance().delay(backoff);
        co_return true;
    }
    if (backoff >= budget->left())
        co_return false;
    co_await budget->wait(backoff);
    co_return true;
}

QCoro::Task<std::optional<DocumentResult>> DocumentClient::takeToken(Run& run, std::optional<QString> refused)
{
    // Asked before the token is taken and again once it came: a token taken across a switch of
    // accounts would be the other account's.
    if (run.ownerLeft())
        co_return accountLeft(run.failed(run.lastError));
    const bool replacing = refused.has_value();
    const RunToken taken = co_await runToken(
        std::move(refused), run.budget(), run.fateOpen() ? TokenFailure::EndsTheRun : TokenFailure::Throws);
    if (!taken.had) {
        run.tokenLacking = true;
        co_return run.failed(taken.error);
    }
    if (run.ownerLeft())
        co_return accountLeft(run.failed(run.lastError));
    run.token = taken.token;
    if (replacing && !run.token)
        co_return run.failed(run.lastError);
    co_return std::nullopt;
}

bool DocumentClient::replacesToken(Run& run, bool unauthenticated)
{
    run.tokenRefused = unauthenticated && run.token && !run.tokenReplaced;
    run.tokenReplaced = run.tokenReplaced || run.tokenRefused;
    return run.tokenRefused;
}

QCoro::Task<DocumentClient::Step> DocumentClient::attemptOnce(const TransactionBody& body, Run& run)
{
    const DocumentPath root = DocumentPath::fromSegments({});
    const Call begin = co_await call("POST", endpoint_.methodUrl(root, QStringLiteral("beginTransaction")),
                                     QJsonObject{}, run.token, timeoutWithin(run.budget()));
    if (!begin.ok) {
        run.lastError = begin.error;
        if (replacesToken(run, isUnauthenticated(begin)) || isContention(begin))
            co_return Step::nextAttempt();
        co_return Step::end(run.failed(run.lastError));
    }
    const QString id = begin.json.object().value(QLatin1String("transaction")).toString();
    if (id.isEmpty())
        co_return Step::end(run.failed(QStringLiteral("Malformed answer: no transaction id")));

    DocumentTransaction transaction(id, endpoint_, run.token, run.budget());
    const Step read = co_await runBody(body, run, transaction, id);
    if (read.then != Step::Then::GoOn)
        co_return read;
    if (endsWithoutCommit(run, transaction)) {
        co_await rollback(id, run.token, timeoutWithin(run.budget()));
        co_return Step::end(DocumentResult{true, {}});
    }
    co_return co_await commit(run, transaction, id);
}

QCoro::Task<DocumentClient::Step> DocumentClient::runBody(const TransactionBody& body, Run& run,
                                                          DocumentTransaction& transaction,
                                                          QString transactionId)
{
    std::exception_ptr thrown;
    std::optional<DocumentTransaction::ReadError> readError;
    try {
        co_await body(transaction);
    } catch (const DocumentTransaction::ReadError& error) {
        readError = error;
    } catch (...) {
        thrown = std::current_exception();
    }
    if (!thrown && !readError)
        co_return Step::goOn();
    co_await rollback(transactionId, run.token, timeoutWithin(run.budget()));
    if (thrown)
        std::rethrow_exception(thrown);
    run.lastError = readError->message();
    if (replacesToken(run, readError->status() == QLatin1String("UNAUTHENTICATED")) || readError->retryable())
        co_return Step::nextAttempt();
    co_return Step::end(run.failed(run.lastError));
}

bool DocumentClient::endsWithoutCommit(Run& run, const DocumentTransaction& transaction)
{
    if (!transaction.writes().isEmpty())
        return false;
    // Reads alone decide nothing a commit could change. Once an earlier commit may have landed,
    // only finding it is proof; any other conclusion may rest on reads taken on either side of it.
    return !(run.findsItsOwnCommit && run.fateOpen()) || transaction.firstReadFound();
}

QCoro::Task<DocumentClient::Step> DocumentClient::commit(Run& run, const DocumentTransaction& transaction,
                                                         QString transactionId)
{
    const QJsonObject commitBody{{QStringLiteral("writes"), transaction.writes()},
                                 {QStringLiteral("transaction"), transactionId}};
    run.commitSent = true;
    const Call commit =
        co_await call("POST", endpoint_.methodUrl(DocumentPath::fromSegments({}), QStringLiteral("commit")),
                      commitBody, run.token, timeoutWithin(run.budget()));
    if (commit.ok)
        co_return Step::end(DocumentResult{true, {}});
    run.lastError = commit.error;
    const CommitAnswer answer = commitAnswer(commit);
    if (answer == CommitAnswer::FateUnknown) {
        DocumentResult lost = run.failed(run.lastError);
        lost.answerLost = true;
        co_return Step::end(std::move(lost));
    }
    if (replacesToken(run, isUnauthenticated(commit)))
        co_return Step::nextAttempt();
    if (answer == CommitAnswer::Refused)
        co_return Step::end(run.failed(run.lastError));
    if (commit.httpStatus == 503 || commit.status == QLatin1String("UNAVAILABLE")) {
        run.busyCommit = true;
        // From this answer on, the change may have been written: it ends within one settling
        // deadline, token waits included.
        if (!run.budget())
            run.sinceBusyCommit.emplace(kSettleDeadline);
    }
    co_return Step::nextAttempt();
}

QCoro::Task<DocumentResult> DocumentClient::runSettledTransaction(TransactionBody body,
                                                                  std::function<void()> onAnswerLost,
                                                                  AccountCheck ownerSignedIn)
{
    Run first(nullptr, ownerSignedIn, true);
    DocumentResult result = co_await runAttempts(body, first);
    if (!result.answerLost)
        co_return result;
    if (onAnswerLost)
        onAnswerLost();
    // A token that could not be had after a 503 had the settling's time already.
    if (result.accountChanged || first.tokenLacking)
        co_return result;
    // Settling keeps to the time that started at a 503 answer, when there was one.
    std::optional<RequestBudget> fromLoss;
    RequestBudget* budget = first.budget();
    if (!budget)
        budget = &fromLoss.emplace(kSettleDeadline);
    for (const std::chrono::milliseconds wait : kSettleWaits) {
        // A run after this wait would have no time for its requests.
        if (wait >= budget->left())
            break;
        co_await budget->wait(wait);
        Run rerun(budget, ownerSignedIn, true);
        const DocumentResult again = co_await runAttempts(body, rerun);
        if (again.ok)
            co_return again;
        // Whatever stops this run, the first commit's fate is still unknown.
        result.error = again.error;
        result.accountChanged = again.accountChanged;
        if (again.accountChanged || rerun.tokenLacking)
            break;
    }
    co_return result;
}

} // namespace velantis

#include "document_client.moc"

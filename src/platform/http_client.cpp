/*
 * Sends HTTP requests over a pluggable transport with limits the callers rely on. It allows only
 * https, or http to loopback when that is enabled. It applies an overall deadline and an
 * inactivity deadline, caps the answer size, can stream the body to a file, and follows a bounded
 * number of redirects. send() gathers the request's credentials, exchange() runs the hops, and the
 * returned HttpResponse masks those credentials in anything it prints. Each hop gets a fresh
 * Transfer, which the listener fills as headers and data arrive. A shared Deadline lets the timers
 * abort whichever exchange is current.
 */
#include "platform/http_client.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>

#include "platform/ip_address.h"
#include "platform/network_module.h"

Q_LOGGING_CATEGORY(lcNet, "velantis.net")

namespace velantis {

QByteArray HttpResponse::header(const QByteArray& name) const
{
    // A linear, case-insensitive search that returns the first match. A missing header gives an
    // empty array, the same as a header with an empty value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpResponse::masked(QString text) const
{
    static const QString mask = QStringLiteral("***");
    // Each credential is masked in three spellings: raw, with "/" escaped as "\/" as JSON text may
    // write it, and percent-encoded as in a URL.
    for (const QByteArray& credential : credentials) {
        const QString raw = QString::fromUtf8(credential);
        QString escaped = raw;
        escaped.replace(QLatin1Char('/'), QLatin1String("\\/"));
        for (const QString& form : {raw, escaped, QString::fromLatin1(QUrl::toPercentEncoding(raw))}) {
            if (!form.isEmpty())
                text.replace(form, mask);
        }
    }
    return text;
}

QString HttpResponse::printableBody(qsizetype limit) const
{
    const QString text = masked(QString::fromUtf8(body));
    // The whole body is masked before truncation, so a credential that the limit would cut is
    // still hidden. A negative limit returns everything.
    return limit < 0 ? text : text.left(limit);
}

namespace {

// A shorter value is no real secret (a test's "tok"), and masking it would garble every word that
// holds it.
constexpr qsizetype kShortestCredential = 8;

// The secrets among a request's headers: Authorization's credential (after its scheme word, and the
// whole value), and the values of headers named like a key, token or secret.
QList<QByteArray> credentialsOf(const HttpHeaders& headers)
{
    QList<QByteArray> credentials;
    const auto add = [&credentials](const QByteArray& value) {
        if (value.size() >= kShortestCredential)
            credentials.append(value);
    };
    for (const auto& [name, value] : headers) {
        const QByteArray lower = name.toLower();
        const QByteArray trimmed = value.trimmed();
        if (lower == "authorization" || lower == "proxy-authorization") {
            const qsizetype space = trimmed.indexOf(' ');
            // space > 0 requires a scheme word before the space. "Bearer abcdefgh" adds both
            // "abcdefgh" and the whole value.
            if (space > 0)
                add(trimmed.mid(space + 1).trimmed());
            add(trimmed);
        } else if (lower.contains("key") || lower.contains("token") || lower.contains("secret") ||
                   lower == "cookie") {
            // The name test is a substring match on the lowercase name, so "X-Api-Key" or
            // "Refresh-Token" qualify. Cookie is matched exactly.
            add(trimmed);
        }
    }
    // Longest first, so that a whole value is masked before a part of it.
    std::sort(credentials.begin(), credentials.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    return credentials;
}

bool hasHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void removeHeader(HttpHeaders& headers, const QByteArray& name)
{
    // Removes every header with that name, compared case-insensitively, not just the first one.
    headers.removeIf(
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return IpAddress(host).isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(-1) == b.port(-1);
}

// The timer may be the very one whose signal resumed the call: delete it later.
struct TimerDeleter {
    void operator()(QTimer* timer) const
    {
        // The timer is stopped first, so a pending timeout cannot fire before the deferred delete
        // runs.
        timer->stop();
        timer->deleteLater();
    }
};

// What the signal handlers of one reply gather. Shared with them so that it outlives the coroutine
// frame if the reply still emits while being torn down.
struct Transfer {
    qint64 cap = 0;
    QString downloadPath;
    std::function<void(qint64, qint64)> progress;

    bool sinkChosen = false;
    bool toFile = false;
    std::unique_ptr<QSaveFile> file;
    QByteArray body;
    qint64 received = 0;
    qint64 expected = -1; // Content-Length of an unencoded body, else -1
    bool tooLarge = false;
    bool fileFailed = false;
    QString fileErrorText;

    // Runs once per hop, on the headers or the first data, whichever comes first. The status
    // decides between file and memory, so the body of a non-2xx answer to a download lands in
    // body, not in the file.
    void chooseSink(const HttpExchange& reply)
    {
        if (sinkChosen)
            return;
        sinkChosen = true;
        const int status = reply.status().value_or(0);
        toFile = !downloadPath.isEmpty() && status >= 200 && status < 300;
        const QByteArray encoding = reply.header("Content-Encoding").trimmed().toLower();
        // The length is trusted only for an identity or unencoded body. An unparsable value leaves
        // expected at -1.
        if (reply.hasHeader("Content-Length") && (encoding.isEmpty() || encoding == "identity")) {
            bool valid = false;
            const qint64 length = reply.header("Content-Length").trimmed().toLongLong(&valid);
            expected = valid ? length : -1;
        }
    }

    bool openFile()
    {
        // QSaveFile writes to a temporary file and replaces downloadPath only on commit(). A
        // failed or cut transfer therefore leaves any earlier file at that path as it was.
        file = std::make_unique<QSaveFile>(downloadPath);
        if (file->open(QIODevice::WriteOnly))
            return true;
        fileErrorText = file->errorString();
        file.reset();
        return false;
    }

    // False when the transfer must stop: too large or the file cannot be written.
    bool take(HttpExchange& reply)
    {
        chooseSink(reply);
        // The cap is checked on the running total before the chunk is stored, so at most cap bytes
        // are ever kept. For example, with cap 100 and 60 bytes received, a 50-byte chunk sets
        // tooLarge and is dropped.
        const QByteArray chunk = reply.readAll();
        if (chunk.isEmpty())
            return true;
        received += chunk.size();
        if (received > cap) {
            tooLarge = true;
            return false;
        }
        if (!toFile) {
            body += chunk;
            return true;
        }
        // The file is opened on the first non-empty chunk. A short write counts as a failure, and
        // the error text comes from the file when one is open.
        if ((!file && !openFile()) || file->write(chunk) != chunk.size()) {
            if (file)
                fileErrorText = file->errorString();
            fileFailed = true;
            return false;
        }
        // Progress is reported only for file downloads, with expected at -1 when the length is
        // unknown.
        if (progress)
            progress(received, expected);
        return true;
    }
};

// Drops an uncommitted download (QSaveFile removes its temporary file) as soon as a hop ends,
// rather than whenever the reply's handlers are freed.
struct DiscardUncommitted {
    std::shared_ptr<Transfer> transfer;
    ~DiscardUncommitted() { transfer->file.reset(); }
};

// The total deadline of a call, its inactivity limit and the exchange it currently waits for.
struct Deadline {
    HttpExchange* current = nullptr;
    bool passed = false;
    bool stalled = false;
};

// Hears one exchange for the call; wait() is what the call awaits until the exchange ends.
class HopListener final : public HttpExchange::Listener {
public:
    std::function<void()> onHeaders;
    std::function<void()> onData;

    void headersArrived() override
    {
        if (onHeaders)
            onHeaders();
    }
    void dataArrived() override
    {
        if (onData)
            onData();
    }
    void finished() override
    {
        // done_ is set before resuming, so a wait() made after the exchange has already finished
        // does not suspend.
        done_ = true;
        // waiting_ is cleared as it is taken, so a second finished() cannot resume the coroutine
        // twice.
        if (std::coroutine_handle<> waiting = std::exchange(waiting_, {}))
            waiting.resume();
    }

    // Refers to the listener, which the exchange calls: the awaiter must not be a copy of it.
    struct Awaiter {
        HopListener* listener;
        bool await_ready() const { return listener->done_; }
        void await_suspend(std::coroutine_handle<> waiting) { listener->waiting_ = waiting; }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool done_ = false;
    std::coroutine_handle<> waiting_;
};

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent)
{
}

HttpClient::~HttpClient() = default;

HttpTransport* HttpClient::transport()
{
    // The transport is recreated whenever NetworkModule::get() returns a different module, and
    // cleared when it returns none.
    NetworkModule* module = NetworkModule::get();
    if (module != transportModule_) {
        transport_ = module ? module->createTransport() : nullptr;
        transportModule_ = module;
    }
    return transport_.get();
}

namespace {

HttpClient* sharedClient = nullptr;

// Qt's network worker thread (the transport's) must be gone before the application object is: its last events
// would otherwise reach a destroyed application. Post routines run first in ~QCoreApplication.
void releaseSharedClient()
{
    delete sharedClient;
    sharedClient = nullptr;
}

} // namespace

HttpClient& HttpClient::instance()
{
    // Lives as long as the application: deleting the manager earlier would delete its replies
    // without finishing them.
    if (!sharedClient) {
        // The post routine is registered only when an application object exists to run it.
        sharedClient = new HttpClient();
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseSharedClient);
    }
    return *sharedClient;
}

bool HttpClient::isAllowed(const QUrl& url) const
{
    // A URL without a host, relative or otherwise, is refused before its scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http needs both the allowLoopbackHttp_ switch and a loopback host. Any scheme other
    // than http or https is refused.
    return scheme == QLatin1String("http") && allowLoopbackHttp_ && isLoopbackHost(url.host());
}

QString HttpClient::redact(const QUrl& url)
{
    // A URL without a host shows only its scheme, or "(no scheme)". Otherwise user info, query and
    // fragment are stripped before logging, since they can hold credentials.
    if (url.host().isEmpty())
        return url.scheme().isEmpty() ? QStringLiteral("(no scheme)") : url.scheme() + QLatin1Char(':');
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // Credentials are taken before the request moves into exchange() and are attached to whatever
    // comes back, failures included, so masked() and printableBody() can hide them.
    QList<QByteArray> credentials = credentialsOf(request.headers);
    HttpResponse response = co_await exchange(std::move(request));
    response.credentials = std::move(credentials);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::exchange(HttpRequest request)
{
    ++inFlight_;
    // The guard decrements inFlight_ on every co_return, early refusals included.
    const auto finished = qScopeGuard([this] { --inFlight_; });
    const QString callName = QString::fromLatin1(request.method) + QLatin1Char(' ') + redact(request.url);
    auto fail = [&callName](HttpError error, const QString& why, int status = 0) {
        HttpResponse response;
        response.error = error;
        response.status = status;
        response.errorText = why + QStringLiteral(" (") + callName + QLatin1Char(')');
        qCWarning(lcNet).noquote() << response.errorText;
        return response;
    };

    if (!isAllowed(request.url))
        co_return fail(HttpError::SchemeRefused, QStringLiteral("refused, only https may be requested"));

    HttpTransport* wire = transport();
    if (!wire) {
        HttpResponse missing =
            fail(HttpError::Network, QStringLiteral("the network module is not available"));
        missing.networkModuleMissing = true;
        co_return missing;
    }

    // This is checked on the original headers, so a call sent with Authorization refuses every
    // redirect.
    const bool carriesAuthorization = hasHeader(request.headers, "Authorization");
    // A request without a positive maxResponseBytes gets kDefaultMaxResponseBytes.
    const qint64 cap = request.maxResponseBytes > 0 ? request.maxResponseBytes : kDefaultMaxResponseBytes;

    // Deadline is shared with the timer lambdas. They abort only the exchange stored in current,
    // which is null between hops.
    auto deadline = std::make_shared<Deadline>();
    // A child of the client, which lives for the process, so that a timer whose deferred deletion
    // never ran is still owned.
    std::unique_ptr<QTimer, TimerDeleter> timer;
    if (request.timeout.count() > 0) {
        timer.reset(new QTimer(this));
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, timer.get(), [deadline] {
            deadline->passed = true;
            if (deadline->current)
                deadline->current->abort();
        });
        // The overall timer starts once and covers every redirect hop.
        timer->start(request.timeout);
    }

    std::unique_ptr<QTimer, TimerDeleter> idleTimer;
    if (request.inactivityTimeout.count() > 0) {
        idleTimer.reset(new QTimer(this));
        idleTimer->setSingleShot(true);
        connect(idleTimer.get(), &QTimer::timeout, idleTimer.get(), [deadline] {
            deadline->stalled = true;
            if (deadline->current)
                deadline->current->abort();
        });
    }
    const QPointer<QTimer> idle = idleTimer.get();
    // stillAlive restarts the inactivity timer at each sign of life: hop start, headers and data.
    // Through the QPointer it does nothing when no inactivity limit was set.
    const auto stillAlive = [idle, limit = request.inactivityTimeout] {
        if (idle)
            idle->start(limit);
    };

    // hop holds what a redirect can change: method, URL, headers and body. request keeps the
    // limits, the download path and the redirect hook.
    HttpWireRequest hop{request.method, request.url, request.headers, request.body, request.multipart};
    for (int redirects = 0;; ++redirects) {
        qCDebug(lcNet).noquote() << hop.method << redact(hop.url);
        // Each hop gets a fresh Transfer, so a redirect's body never mixes with the final answer.
        auto transfer = std::make_shared<Transfer>();
        transfer->cap = cap;
        transfer->downloadPath = request.downloadPath;
        transfer->progress = request.progress;
        const DiscardUncommitted discard{transfer};
        // Declared before the exchange, which calls it until it is destroyed.
        HopListener listener;
        const std::unique_ptr<HttpExchange> reply = wire->send(hop, &listener);
        HttpExchange* const exchange = reply.get();
        listener.onHeaders = [transfer, exchange, stillAlive] {
            stillAlive();
            transfer->chooseSink(*exchange);
            // A declared length above the cap aborts before any body is read, for example cap 1000
            // with Content-Length 5000.
            if (transfer->expected > transfer->cap) {
                transfer->tooLarge = true;
                exchange->abort();
            }
        };
        listener.onData = [transfer, exchange, stillAlive] {
            stillAlive();
            // Once the transfer has stopped, further data is ignored and the exchange is not
            // aborted again.
            if (!transfer->tooLarge && !transfer->fileFailed && !transfer->take(*exchange))
                exchange->abort();
        };
        deadline->current = exchange;
        stillAlive();

        // The transport may already have finished the exchange, and then there is nothing to wait
        // for.
        if (!reply->isFinished())
            co_await listener.wait();
        deadline->current = nullptr;
        if (idle)
            idle->stop();

        // Data still buffered when the exchange ended is taken here, unless the transfer had
        // already stopped or a timer aborted it.
        if (!transfer->tooLarge && !transfer->fileFailed && !deadline->passed && !deadline->stalled)
            transfer->take(*reply);
        // These causes are checked before answered(), because each of them aborted the exchange,
        // which would otherwise be reported as a plain network error.
        if (transfer->tooLarge)
            co_return fail(HttpError::TooLarge, QStringLiteral("answer larger than %1 bytes").arg(cap));
        if (transfer->fileFailed)
            co_return fail(HttpError::FileError,
                           QStringLiteral("cannot write the download: ") + transfer->fileErrorText);
        if (deadline->passed)
            co_return fail(HttpError::Timeout,
                           QStringLiteral("timed out after %1 ms").arg(request.timeout.count()));
        if (deadline->stalled)
            co_return fail(HttpError::Timeout,
                           QStringLiteral("no data for %1 ms").arg(request.inactivityTimeout.count()));

        const int status = reply->status().value_or(0);
        // When the exchange was not answered and nothing above explains it, the transport failed,
        // and the status is not used.
        if (!reply->answered())
            co_return fail(HttpError::Network, QStringLiteral("network error ") + reply->errorName());

        const QByteArray location = reply->header("Location");
        const bool isRedirect = (status >= 301 && status <= 303) || status == 307 || status == 308;
        if (isRedirect && !location.isEmpty()) {
            // Any redirect of a request that carries Authorization is refused outright rather than
            // followed without the header.
            if (carriesAuthorization)
                co_return fail(HttpError::RedirectRefused,
                               QStringLiteral("redirect not followed for a request with credentials"),
                               status);
            // redirects counts the redirects already followed. Up to kMaxRedirects are followed,
            // and the next one fails.
            if (redirects >= kMaxRedirects)
                co_return fail(HttpError::RedirectRefused, QStringLiteral("too many redirects"), status);
            // A relative Location is resolved against the current hop's URL.
            const QUrl target = hop.url.resolved(QUrl::fromEncoded(location));
            const bool downgrade =
                hop.url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
            // A move from https to anything else is refused even to loopback, and the caller's
            // redirectAllowed hook may veto any target.
            if (!isAllowed(target) || downgrade ||
                (request.redirectAllowed && !request.redirectAllowed(target)))
                co_return fail(HttpError::RedirectRefused,
                               QStringLiteral("redirect to a refused address: ") + redact(target), status);
            // A 303 always becomes a GET without a body, and so do a 301 or 302 after a POST. A
            // 307 or 308, or a 301 or 302 after another method, keeps the method and body.
            if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
                hop.method = "GET";
                hop.body.clear();
                hop.multipart.clear();
                removeHeader(hop.headers, "Content-Type");
                removeHeader(hop.headers, "Content-Length");
            }
            if (!sameOrigin(hop.url, target)) {
                // Keys and cookies for one service must not reach another through a redirect.
                hop.headers.removeIf([](const auto& header) {
                    // Only these four headers survive a hop to another origin. Every other header,
                    // including custom ones, is dropped.
                    static const QByteArray kKept[] = {"Accept", "Accept-Language", "Content-Type",
                                                       "User-Agent"};
                    for (const QByteArray& kept : kKept) {
                        if (header.first.compare(kept, Qt::CaseInsensitive) == 0)
                            return false;
                    }
                    return true;
                });
            }
            hop.url = target;
            continue;
        }

        const bool success = status >= 200 && status < 300;
        // A successful answer must match its declared length exactly. HEAD is exempt because it
        // declares a length without sending a body. For example, expected 1000 with 600 received
        // fails as ended early.
        if (success && hop.method != "HEAD" && transfer->expected >= 0 &&
            transfer->received != transfer->expected)
            co_return fail(HttpError::Network, QStringLiteral("the answer ended early (%1 of %2 bytes)")
                                                   .arg(transfer->received)
                                                   .arg(transfer->expected));
        if (transfer->toFile) {
            // The download is committed only after the length check, so a short body never
            // replaces the target. A 2xx answer with no data still opens and commits an empty
            // file.
            if ((!transfer->file && !transfer->openFile()) || !transfer->file->commit()) {
                const QString why = transfer->file ? transfer->file->errorString() : transfer->fileErrorText;
                co_return fail(HttpError::FileError, QStringLiteral("cannot write the download: ") + why);
            }
        }

        HttpResponse response;
        response.status = status;
        // For a file download, body stays empty, because the data went to the file.
        response.headers = reply->headers();
        response.body = std::move(transfer->body);
        qCDebug(lcNet).noquote() << hop.method << redact(hop.url) << "->" << status << transfer->received
                                 << "bytes";
        co_return response;
    }
}

// Like every helper below, this fills an HttpRequest and goes through send(), so credential
// masking applies to it.
QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    co_return co_await send(std::move(request));
}

namespace {

HttpRequest jsonRequest(QByteArray method, QUrl url, const QJsonDocument& body, HttpHeaders headers,
                        std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    // A Content-Type given by the caller is kept; otherwise application/json is added. The body is
    // compact JSON.
    if (!hasHeader(request.headers, "Content-Type"))
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = body.toJson(QJsonDocument::Compact);
    request.timeout = timeout;
    return request;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QJsonDocument body, HttpHeaders headers,
                                               std::chrono::milliseconds timeout)
{
    co_return co_await send(jsonRequest("POST", std::move(url), body, std::move(headers), timeout));
}

QCoro::Task<HttpResponse> HttpClient::patchJson(QUrl url, QJsonDocument body, HttpHeaders headers,
                                                std::chrono::milliseconds timeout)
{
    co_return co_await send(jsonRequest("PATCH", std::move(url), body, std::move(headers), timeout));
}

QCoro::Task<HttpResponse> HttpClient::deleteResource(QUrl url, HttpHeaders headers,
                                                     std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = "DELETE";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(QUrl url, QList<MultipartField> fields,
                                                    HttpHeaders headers, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.multipart = std::move(fields);
    request.timeout = timeout;
    co_return co_await send(std::move(request));
}

// A 2xx body is written to filePath through QSaveFile, while a non-2xx body comes back in memory.
// progress receives bytes received and the expected total, or -1.
QCoro::Task<HttpResponse> HttpClient::download(QUrl url, QString filePath, HttpHeaders headers,
                                               std::chrono::milliseconds timeout,
                                               std::function<void(qint64, qint64)> progress)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    request.downloadPath = std::move(filePath);
    request.progress = std::move(progress);
    co_return co_await send(std::move(request));
}

} // namespace velantis

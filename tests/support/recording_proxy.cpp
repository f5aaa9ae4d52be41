/*
 * Runs a loopback server whose handler forwards each request to the target and records it. The
 * entry is appended before forwarding, and the target's answer body is filled in later by index.
 * The record list is shared by the proxy and each forwarding task through a shared_ptr, so a task
 * still waiting keeps the list alive.
 */
#include "support/recording_proxy.h"

#include "platform/http_client.h"

namespace velantis::test {

namespace {

QCoro::Task<LocalHttpResponse> forward(QString target, std::shared_ptr<QList<RecordingProxy::Seen>> seen,
                                       LocalHttpRequest request)
{
    RecordingProxy::Seen entry{request.method,  request.path, request.url.query(QUrl::FullyEncoded),
                               request.headers, request.body, {}};
    seen->append(entry);
    const qsizetype index = seen->size() - 1;

    HttpRequest outgoing;
    outgoing.method = request.method;
    outgoing.url = QUrl(QStringLiteral("http://") + target + request.url.path(QUrl::FullyEncoded));
    if (!entry.query.isEmpty())
        outgoing.url.setQuery(entry.query, QUrl::StrictMode);
    for (const auto& [name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        // These describe the connection to the proxy, not to the target, so they are not passed
        // on.
        if (lower != "host" && lower != "content-length" && lower != "connection")
            outgoing.headers.append({name, value});
    }
    outgoing.body = request.body;
    outgoing.timeout = std::chrono::seconds(60);
    const HttpResponse answer = co_await HttpClient::instance().send(outgoing);
    // A clear() during the wait can shrink the list, so the answer is stored only if the index
    // still exists.
    if (index < seen->size())
        (*seen)[index].answer = answer.body;
    // Status 0 is taken as no response at all, answered as 502.
    if (answer.status == 0)
        co_return LocalHttpResponse::text(502, "proxy: no answer from the target");
    LocalHttpResponse response;
    response.status = answer.status;
    response.body = answer.body;
    response.contentType = answer.header("Content-Type");
    co_return response;
}

} // namespace

QByteArray RecordingProxy::Seen::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RecordingProxy::RecordingProxy(QString targetHostPort)
{
    HttpClient::instance().setAllowLoopbackHttp(true);
    auto seen = seen_;
    server_.setHandler([target = std::move(targetHostPort), seen](LocalHttpRequest request) {
        return forward(target, seen, std::move(request));
    });
    server_.listen(0);
}

QString RecordingProxy::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server_.port());
}

QList<RecordingProxy::Seen> RecordingProxy::seenEndingWith(const QString& suffix) const
{
    QList<Seen> matching;
    for (const Seen& entry : *seen_) {
        if (entry.path.endsWith(suffix))
            matching.append(entry);
    }
    return matching;
}

} // namespace velantis::test

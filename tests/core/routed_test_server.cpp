/*
 * Runs a loopback HTTP server for tests. Its handler logs each request with the clock's current
 * time, then hands it to the route whose method matches and whose path prefix is the longest
 * match. Scripted routes are ordinary routes that drain a shared reply queue.
 */
#include "routed_test_server.h"

#include <memory>

#include "platform/clock.h"

namespace velantis::test {

RoutedTestServer::RoutedTestServer()
{
    server_.setHandler(
        [this](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> { co_return answer(request); });
    server_.listen();
}

void RoutedTestServer::route(const QByteArray& method, const QString& pathPrefix, Route handler)
{
    routes_.push_back({method, pathPrefix, std::move(handler)});
}

void RoutedTestServer::script(const QByteArray& method, const QString& pathPrefix,
                              QList<LocalHttpResponse> replies)
{
    auto queue = std::make_shared<QList<LocalHttpResponse>>(std::move(replies));
    route(method, pathPrefix, [queue](const LocalHttpRequest&) {
        // The queue is shared, so every copy of the lambda drains the same list. With replies A,
        // B, C, calls return A, then B, then C for good, because the last reply is never taken.
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

std::vector<RoutedTestServer::Received> RoutedTestServer::receivedAt(const QString& pathPrefix) const
{
    std::vector<Received> matching;
    for (const Received& entry : received_) {
        if (entry.request.path.startsWith(pathPrefix))
            matching.push_back(entry);
    }
    return matching;
}

LocalHttpResponse RoutedTestServer::answer(const LocalHttpRequest& request)
{
    received_.push_back({request, Clock::instance().now()});
    const Entry* best = nullptr;
    for (const Entry& entry : routes_) {
        if (entry.method == request.method && request.path.startsWith(entry.prefix) &&
            (!best || entry.prefix.size() >= best->prefix.size()))
            best = &entry;
    }
    if (!best)
        return LocalHttpResponse::text(404, "not found");
    return best->handler(request);
}

LocalHttpResponse jsonReply(int status, const QByteArray& json)
{
    LocalHttpResponse response;
    response.status = status;
    response.body = json;
    return response;
}

} // namespace velantis::test

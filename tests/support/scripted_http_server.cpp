/*
 * Each request runs through handle() as a coroutine: it logs the request and the clock's time,
 * waits on released() while holding_ is set, then asks answer() for the route's reply. requests_
 * and arrivals_ are appended and cleared together, so receivedAt() can pair them by index.
 */
#include "support/scripted_http_server.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <memory>

#include "platform/clock.h"

namespace velantis::test {

ScriptedHttpServer::ScriptedHttpServer()
{
    server_.setHandler([this](LocalHttpRequest request) { return handle(this, std::move(request)); });
    server_.listen(0);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // The awaiting answers are resumed by queued calls; deliver them now, while the members live.
    release();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ScriptedHttpServer::route(const QByteArray& method, const QString& pathPrefix, Reply handler)
{
    routes_.push_back({method, pathPrefix, std::move(handler)});
}

void ScriptedHttpServer::script(const QByteArray& method, const QString& pathPrefix,
                                QList<LocalHttpResponse> replies)
{
    auto queue = std::make_shared<QList<LocalHttpResponse>>(std::move(replies));
    route(method, pathPrefix, [queue](const LocalHttpRequest&) {
        // The last reply is read, not taken, so it repeats: replies A, B, C answer A, B, C, C, C.
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

std::vector<ScriptedHttpServer::Received> ScriptedHttpServer::receivedAt(const QString& pathPrefix) const
{
    std::vector<Received> matching;
    for (qsizetype i = 0; i < requests_.size(); ++i) {
        // A plain prefix match: "/v1" also takes "/v1beta/x".
        if (requests_[i].path.startsWith(pathPrefix))
            matching.push_back({requests_[i], arrivals_[i]});
    }
    return matching;
}

void ScriptedHttpServer::clearRequests()
{
    requests_.clear();
    arrivals_.clear();
}

void ScriptedHttpServer::release()
{
    // A second signal before the first one's queued resumption has run would resume a waiter twice.
    if (!holding_)
        return;
    holding_ = false;
    emit released();
}

QCoro::Task<LocalHttpResponse> ScriptedHttpServer::handle(ScriptedHttpServer* self, LocalHttpRequest request)
{
    self->requests_.append(request);
    self->arrivals_.append(Clock::instance().now());
    // Every request that arrives while held waits on the same signal, so one release() lets them
    // all go. Each is answered with the routes as they stand then, not as they stood at arrival.
    if (self->holding_)
        co_await qCoro(self, &ScriptedHttpServer::released);
    co_return self->answer(request);
}

LocalHttpResponse ScriptedHttpServer::answer(const LocalHttpRequest& request) const
{
    const Route* best = nullptr;
    for (const Route& entry : routes_) {
        if (entry.method == request.method && request.path.startsWith(entry.prefix) &&
            (!best || entry.prefix.size() >= best->prefix.size()))
            best = &entry;
    }
    if (best)
        return best->handler(request);
    // Only a request that no route of its method takes reaches here.
    return reply_ ? reply_(request) : LocalHttpResponse::text(404, "no reply set");
}

LocalHttpResponse jsonReply(int status, const QByteArray& json)
{
    LocalHttpResponse response;
    response.status = status;
    response.body = json;
    return response;
}

} // namespace velantis::test

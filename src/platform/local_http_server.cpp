/*
 * Adapts a coroutine request handler to the loopback server's accept callback and keeps the
 * server's settings until a server exists. The handler, time-outs and body limit are stored on the
 * object so they can be set before listen(). The first listen() gets a server from the network
 * module and hands it all three, and later setters forward to it too. Each accepted request starts
 * an unawaited answer() task that turns the handler's result, or any exception it throws, into one
 * call of respond. A zero port is the only sign of not listening.
 */
#include "platform/local_http_server.h"

#include "platform/network_module.h"

namespace velantis {

LocalHttpResponse LocalHttpResponse::json(int status, const QJsonDocument& document)
{
    LocalHttpResponse response;
    response.status = status;
    response.body = document.toJson(QJsonDocument::Compact);
    return response;
}

LocalHttpResponse LocalHttpResponse::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    LocalHttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

namespace {

// Started without being awaited, so every exception from the handler is caught here and becomes a
// 500. Respond is then called once with the settled response.
QCoro::Task<void> answer(LocalHttpServer::Handler handler, LocalHttpRequest request,
                         LoopbackServer::Respond respond)
{
    LocalHttpResponse response;
    try {
        response = co_await handler(std::move(request));
    } catch (const std::exception& error) {
        response = LocalHttpResponse::text(500, QByteArray("internal error: ") + error.what());
    } catch (...) {
        // Nothing may escape: this task is not awaited by anyone.
        response = LocalHttpResponse::text(500, "internal error");
    }
    respond(response);
}

LoopbackServer::Accept acceptFor(const LocalHttpServer::Handler& handler)
{
    // An empty handler gives an empty Accept, which the loopback server answers with 404 for every
    // request.
    if (!handler)
        return {};
    // The handler is captured by value, so a later setHandler() installs a new accept callback
    // rather than changing this one.
    return [handler](LocalHttpRequest request, LoopbackServer::Respond respond) {
        answer(handler, std::move(request), std::move(respond));
    };
}

} // namespace

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent)
{
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::setHandler(Handler handler)
{
    handler_ = std::move(handler);
    if (server_)
        server_->setAccept(acceptFor(handler_));
}

bool LocalHttpServer::listen(quint16 port)
{
    if (isListening())
        return true;
    // The server is made once and reused across close() and listen(). When the network module
    // cannot be had, server_ stays null and listen() fails.
    if (!server_) {
        NetworkModule* module = NetworkModule::get();
        if (!module)
            return false;
        server_ = module->createServer();
        server_->setAccept(acceptFor(handler_));
        server_->setTimeouts(timeouts_);
        server_->setBodyLimit(bodyLimit_);
    }
    // The loopback server returns 0 when the port cannot be had, which also leaves this object not
    // listening.
    port_ = server_->listen(port);
    return port_ != 0;
}

void LocalHttpServer::setTimeouts(Timeouts timeouts)
{
    timeouts_ = timeouts;
    if (server_)
        server_->setTimeouts(timeouts);
}

void LocalHttpServer::setBodyLimit(BodyLimit limit)
{
    bodyLimit_ = limit;
    if (server_)
        server_->setBodyLimit(std::move(limit));
}

QString LocalHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void LocalHttpServer::close()
{
    if (server_)
        server_->close();
    port_ = 0;
}

} // namespace velantis

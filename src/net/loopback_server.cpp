/*
 * Serves HTTP on the loopback address through Qt's HTTP server, with an HttpConnectionGuard on
 * each connection. GuardedListener accepts a socket, attaches the guard and only then queues the
 * socket for HttpServer. HttpServer copies each request into a LocalHttpRequest and hands it to
 * the Accept callback along with a reply function. The guard is told when a request starts and
 * when its answer is written, so its timers pause while the handler works. QtLoopbackServer keeps
 * the timeouts and body limit on HttpServer for listeners made later, and pushes changes to those
 * already listening.
 */
#include "net/loopback_server.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "net/http_connection_guard.h"

namespace velantis {
namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    // Qt's enum key, upper-cased: Get becomes "GET". A value with no single key, such as a
    // combination of flags, gives null and so "UNKNOWN".
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

void writeAnswer(const LocalHttpResponse& response, QHttpServerResponder& responder, QTcpSocket* socket)
{
    // The QPointer turns null when the socket was deleted while the handler worked; then no answer
    // is written and requestAnswered is not called.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Closing on request drops the connection without any answer, and requestAnswered is not
    // called.
    if (response.closeConnection) {
        socket->abort();
        return;
    }
    HttpConnectionGuard* guard = HttpConnectionGuard::of(socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    bool hasType = false;
    for (const auto& [key, value] : response.headers) {
        hasType = hasType || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
        responder.writeHeader(key, value);
    }
    // A Content-Type among the handler's headers, matched without case, wins over contentType; an
    // empty contentType adds nothing.
    if (!hasType && !response.contentType.isEmpty())
        responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
    // Lets the guard rearm its idle timer for the next request on this connection.
    if (guard)
        guard->requestAnswered();
}

// Puts a guard on every connection before the HTTP server sees it.
class GuardedListener final : public QTcpServer {
public:
    GuardedListener(HttpConnectionGuard::Timeouts timeouts, HttpConnectionGuard::BodyLimit bodyLimit,
                    QObject* parent)
        : QTcpServer(parent), timeouts_(timeouts), bodyLimit_(std::move(bodyLimit))
    {
    }

    void setTimeouts(HttpConnectionGuard::Timeouts timeouts) { timeouts_ = timeouts; }
    void setBodyLimit(HttpConnectionGuard::BodyLimit bodyLimit) { bodyLimit_ = std::move(bodyLimit); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        // A descriptor the socket cannot take is dropped; the deleted socket was never queued.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Made before addPendingConnection, so the guard's readyRead connection exists before the
        // HTTP server's and sees each arrival first.
        new HttpConnectionGuard(socket, timeouts_, bodyLimit_);
        addPendingConnection(socket);
    }

private:
    HttpConnectionGuard::Timeouts timeouts_;
    HttpConnectionGuard::BodyLimit bodyLimit_;
};

class HttpServer final : public QAbstractHttpServer {
public:
    LoopbackServer::Accept accept;
    LocalHttpServer::Timeouts timeouts;
    LocalHttpServer::BodyLimit bodyLimit;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        HttpConnectionGuard* guard = HttpConnectionGuard::of(socket);
        if (guard)
            guard->requestStarted();
        LocalHttpRequest copy;
        copy.method = methodName(request.method());
        copy.url = request.url();
        copy.path = request.url().path();
        copy.query = request.query();
        copy.headers = request.headers();
        copy.body = request.body();
        copy.remoteAddress = IpAddress(request.remoteAddress().toString());
        // Shared so the reply function can be copied and still called after handleRequest returns,
        // when the handler answers later.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        // Without a handler every request gets 404, and the guard is released at once.
        if (!accept) {
            responder->write(QHttpServerResponder::StatusCode::NotFound);
            if (guard)
                guard->requestAnswered();
            return true;
        }
        accept(std::move(copy),
               [responder, socket = QPointer<QTcpSocket>(socket)](const LocalHttpResponse& response) {
                   writeAnswer(response, *responder, socket);
               });
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
        if (HttpConnectionGuard* guard = HttpConnectionGuard::of(socket))
            guard->requestAnswered();
    }
};

class QtLoopbackServer final : public LoopbackServer {
public:
    void setAccept(Accept accept) override { server_.accept = std::move(accept); }

    void setTimeouts(LocalHttpServer::Timeouts timeouts) override
    {
        server_.timeouts = timeouts;
        // Existing listeners use the new timeouts only for connections they accept from now on;
        // guards already made keep the values they were given.
        for (auto* server : server_.servers()) {
            if (auto* listener = dynamic_cast<GuardedListener*>(server))
                listener->setTimeouts(timeouts);
        }
    }

    void setBodyLimit(LocalHttpServer::BodyLimit limit) override
    {
        server_.bodyLimit = limit;
        for (auto* server : server_.servers()) {
            if (auto* listener = dynamic_cast<GuardedListener*>(server))
                listener->setBodyLimit(limit);
        }
    }

    quint16 listen(quint16 port) override
    {
        // Each call adds one more listener to the same HTTP server, bound to the loopback address
        // only.
        auto* listener = new GuardedListener(server_.timeouts, server_.bodyLimit, &server_);
        if (!listener->listen(QHostAddress::LocalHost, port)) {
            delete listener;
            return 0;
        }
        server_.bind(listener);
        // For port 0 this is the port the system chose; a return of 0 means listening failed.
        return listener->serverPort();
    }

    void close() override
    {
        for (auto* server : server_.servers())
            server->close();
    }

private:
    HttpServer server_;
};

} // namespace

std::unique_ptr<LoopbackServer> createQtLoopbackServer()
{
    return std::make_unique<QtLoopbackServer>();
}

} // namespace velantis

#include "platform/local_http_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace velantis {

QByteArray LocalHttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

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

QByteArray methodName(QHttpServerRequest::Method method)
{
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

QCoro::Task<void> answer(LocalHttpServer::Handler handler, LocalHttpRequest request,
                         std::shared_ptr<QHttpServerResponder> responder, QPointer<QTcpSocket> socket)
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
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    HttpConnectionGuard* guard = HttpConnectionGuard::of(socket);
    responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    bool hasType = false;
    for (const auto& [key, value] : response.headers) {
        hasType = hasType || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
        responder->writeHeader(key, value);
    }
    if (!hasType && !response.contentType.isEmpty())
        responder->writeHeader("Content-Type", response.contentType);
    responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder->writeBody(response.body);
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
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        new HttpConnectionGuard(socket, timeouts_, bodyLimit_);
        addPendingConnection(socket);
    }

private:
    HttpConnectionGuard::Timeouts timeouts_;
    HttpConnectionGuard::BodyLimit bodyLimit_;
};

} // namespace

class LocalHttpServer::Impl final : public QAbstractHttpServer {
public:
    Handler handler;
    Timeouts timeouts;
    BodyLimit bodyLimit;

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
        copy.remoteAddress = request.remoteAddress();
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        if (!handler) {
            responder->write(QHttpServerResponder::StatusCode::NotFound);
            if (guard)
                guard->requestAnswered();
            return true;
        }
        answer(handler, std::move(copy), responder, QPointer<QTcpSocket>(socket));
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
        if (HttpConnectionGuard* guard = HttpConnectionGuard::of(socket))
            guard->requestAnswered();
    }
};

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>())
{
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::setHandler(Handler handler)
{
    impl_->handler = std::move(handler);
}

bool LocalHttpServer::listen(quint16 port)
{
    if (isListening())
        return true;
    auto* server = new GuardedListener(impl_->timeouts, impl_->bodyLimit, impl_.get());
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    impl_->bind(server);
    port_ = server->serverPort();
    return true;
}

void LocalHttpServer::setTimeouts(Timeouts timeouts)
{
    impl_->timeouts = timeouts;
    for (auto* server : impl_->servers()) {
        if (auto* listener = dynamic_cast<GuardedListener*>(server))
            listener->setTimeouts(timeouts);
    }
}

void LocalHttpServer::setBodyLimit(BodyLimit limit)
{
    impl_->bodyLimit = limit;
    for (auto* server : impl_->servers()) {
        if (auto* listener = dynamic_cast<GuardedListener*>(server))
            listener->setBodyLimit(limit);
    }
}

QString LocalHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void LocalHttpServer::close()
{
    for (auto* server : impl_->servers())
        server->close();
    port_ = 0;
}

} // namespace velantis

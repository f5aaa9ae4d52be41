#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>
#include <QJsonDocument>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

#include "platform/http_client.h"
#include "platform/http_connection_guard.h"

namespace velantis {

struct LocalHttpRequest {
    QByteArray method; // upper case: "GET", "POST" …
    QUrl url;
    QString path; // decoded path of the URL
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;
    QHostAddress remoteAddress;

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray& name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

struct LocalHttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HttpHeaders headers;

    static LocalHttpResponse json(int status, const QJsonDocument& document);
    static LocalHttpResponse text(int status, const QByteArray& body,
                                  const QByteArray& contentType = "text/plain; charset=utf-8");
};

// A small HTTP server bound to 127.0.0.1 only: the loopback sign-in redirect, the sandbox and test
// servers. Every request goes to one handler, which may answer later (it is a coroutine); an answer
// for a connection that closed meanwhile is dropped. Connections that send too slowly or stay idle
// too long are closed, and bodies beyond the body limit are refused with 413 unread
// (HttpConnectionGuard). The only place that knows Qt's HTTP server.
class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<LocalHttpResponse>(LocalHttpRequest)>;
    using Timeouts = HttpConnectionGuard::Timeouts;
    using BodyLimit = HttpConnectionGuard::BodyLimit;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    void setHandler(Handler handler);
    // Both apply to connections accepted from then on. No body limit by default.
    void setTimeouts(Timeouts timeouts);
    void setBodyLimit(BodyLimit limit);

    // Binds 127.0.0.1:port (0 = any free port). False when the port cannot be had.
    bool listen(quint16 port = 0);
    quint16 port() const { return port_; }
    bool isListening() const { return port_ != 0; }
    // "http://127.0.0.1:PORT"
    QString origin() const;
    void close();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    quint16 port_ = 0;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/http_client.h"
#include "platform/ip_address.h"

namespace velantis {

struct LocalHttpRequest {
    QByteArray method; // upper case: "GET", "POST" …
    QUrl url;
    QString path; // decoded path of the URL
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;
    IpAddress remoteAddress;

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

struct LocalHttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HttpHeaders headers;
    // The connection is closed instead of answered (a server that failed mid-request).
    bool closeConnection = false;

    static LocalHttpResponse json(int status, const QJsonDocument& document);
    static LocalHttpResponse text(int status, const QByteArray& body,
                                  const QByteArray& contentType = "text/plain; charset=utf-8");
};

class LoopbackServer;

// A small HTTP server bound to 127.0.0.1 only: the loopback sign-in redirect, the sandbox and test
// servers. Every request goes to one handler, which may answer later (it is a coroutine); an answer
// for a connection that closed meanwhile is dropped. Connections that send too slowly or stay idle
// too long are closed, and bodies beyond the body limit are refused with 413 unread
// (HttpConnectionGuard). Qt's HTTP server under it is in the network module (NetworkModule), loaded
// by the first listen(); when the module cannot be had, listen() fails.
class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<LocalHttpResponse>(LocalHttpRequest)>;
    // A request's head must be complete within `header`; between requests and while a body arrives,
    // `idle` may pass without a byte.
    struct Timeouts {
        std::chrono::milliseconds header{10'000};
        std::chrono::milliseconds idle{60'000};
    };
    // The largest body the request may carry, or none for no limit. The request has no body yet.
    using BodyLimit = std::function<std::optional<qint64>(const LocalHttpRequest& head)>;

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
    Handler handler_;
    Timeouts timeouts_;
    BodyLimit bodyLimit_;
    std::unique_ptr<LoopbackServer> server_;
    quint16 port_ = 0;
};

} // namespace velantis

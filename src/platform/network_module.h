#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

#include "platform/http_client.h"
#include "platform/local_http_server.h"

namespace velantis {

// One request on the wire. HttpClient follows redirects, keeps the time limits and caps the answer
// itself: the transport only carries the bytes.
struct HttpWireRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // When not empty, the body is multipart/form-data made of these parts and `body` is ignored.
    QList<MultipartField> multipart;
};

// One request in flight. Its listener hears of the answer's head, of each arrival of body bytes, and
// of the end, once; aborting ends it at once (finished() is heard before abort() returns). Destroying
// it ends its calls to the listener, and aborts it if it still runs. UI thread only.
class HttpExchange {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void headersArrived() = 0;
        virtual void dataArrived() = 0;
        virtual void finished() = 0;
    };

    virtual ~HttpExchange() = default;

    virtual bool isFinished() const = 0;
    virtual void abort() = 0;
    // The HTTP status once the answer's head arrived.
    virtual std::optional<int> status() const = 0;
    virtual bool hasHeader(const QByteArray& name) const = 0;
    virtual QByteArray header(const QByteArray& name) const = 0;
    virtual HttpHeaders headers() const = 0;
    // The body bytes that arrived since the last call.
    virtual QByteArray readAll() = 0;
    // Once finished: whether an HTTP answer came (4xx and 5xx too), and otherwise the name of the
    // failure, for diagnostics.
    virtual bool answered() const = 0;
    virtual QString errorName() const = 0;
};

// Sends the requests of HttpClient; lives as long as it.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // The listener must outlive the exchange.
    virtual std::unique_ptr<HttpExchange> send(const HttpWireRequest& request,
                                               HttpExchange::Listener* listener) = 0;
};

// The server under LocalHttpServer, on 127.0.0.1 only, with a HttpConnectionGuard on each connection.
class LoopbackServer {
public:
    // Answers one request; does nothing once its connection closed.
    using Respond = std::function<void(const LocalHttpResponse& response)>;
    // Takes each complete request. Without one, every request is answered 404.
    using Accept = std::function<void(LocalHttpRequest request, Respond respond)>;

    virtual ~LoopbackServer() = default;

    virtual void setAccept(Accept accept) = 0;
    // Both apply to connections accepted from then on.
    virtual void setTimeouts(LocalHttpServer::Timeouts timeouts) = 0;
    virtual void setBodyLimit(LocalHttpServer::BodyLimit limit) = 0;
    // Binds 127.0.0.1:port (0 = any free port); the port bound, or 0 when it cannot be had.
    virtual quint16 listen(quint16 port) = 0;
    virtual void close() = 0;
};

// What needs Qt Network and Qt's HTTP server: the network module (data/net.so beside the
// executable), which get() loads the first time a request is sent or a server started, so that those
// libraries and the ones they bring (Kerberos, libproxy) stay out of start-up. The module stays loaded.
class NetworkModule {
public:
    virtual ~NetworkModule() = default;
    virtual std::unique_ptr<HttpTransport> createTransport() = 0;
    virtual std::unique_ptr<LoopbackServer> createServer() = 0;

    // Null when the module cannot be loaded; the reason is reported the first time (see
    // setLoadFailureReport).
    static NetworkModule* get();
    // Where the line saying why the module could not be loaded goes (the program's log file);
    // without one it is a warning of velantis.net.
    static void setLoadFailureReport(std::function<void(const QString& line)> report);

    // data/net.so beside the executable; tests point it at the build's module.
    static QString modulePath();
    // <programFolder>/data/net.so; empty for an empty or relative folder, which would name the
    // working directory: nothing is loaded then.
    static QString modulePathIn(const QString& programFolder);
    static void setModulePath(const QString& path);
    // For programs that link the implementation itself (tests, the sandbox): get() returns it from
    // then on, without loading the module.
    static void useBuiltIn(NetworkModule* module);
};

} // namespace velantis

#define VELANTIS_NETWORK_MODULE_IID "org.velantis.NetworkModule/1"
Q_DECLARE_INTERFACE(velantis::NetworkModule, VELANTIS_NETWORK_MODULE_IID)

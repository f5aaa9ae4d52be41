#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "platform/local_http_server.h"

namespace velantis::test {

// A loopback stand-in for remote services. It records every request in arrival order, with
// Clock::instance().now() at its arrival, and answers from per-route handlers: a route is a method and
// a path prefix; the longest matching prefix wins, and among equal ones the latest added, so a test
// can override a default. A request no route takes gets the reply function (by default 404).
// hold() keeps answers back until release() (a peer that does not answer in time); the destructor
// releases what is still held. UI thread only.
class ScriptedHttpServer final : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

    struct Received {
        LocalHttpRequest request;
        QDateTime at;
    };

    ScriptedHttpServer();
    ~ScriptedHttpServer() override;

    // "http://127.0.0.1:PORT"
    QString origin() const { return server_.origin(); }
    // Stops listening, so that the next request to origin() fails to connect.
    void close() { server_.close(); }

    void setReply(Reply reply) { reply_ = std::move(reply); }
    void route(const QByteArray& method, const QString& pathPrefix, Reply handler);
    // Answers the listed responses in turn, then repeats the last one.
    void script(const QByteArray& method, const QString& pathPrefix, QList<LocalHttpResponse> replies);

    const QList<LocalHttpRequest>& requests() const { return requests_; }
    // The requests whose path starts with `pathPrefix`, in arrival order.
    std::vector<Received> receivedAt(const QString& pathPrefix) const;
    void clearRequests();

    void hold() { holding_ = true; }
    void release();

signals:
    void released();

private:
    struct Route {
        QByteArray method;
        QString prefix;
        Reply handler;
    };

    static QCoro::Task<LocalHttpResponse> handle(ScriptedHttpServer* self, LocalHttpRequest request);
    LocalHttpResponse answer(const LocalHttpRequest& request) const;

    LocalHttpServer server_;
    Reply reply_;
    std::vector<Route> routes_;
    QList<LocalHttpRequest> requests_;
    QList<QDateTime> arrivals_; // parallel to requests_
    bool holding_ = false;
};

// A response with `json` as its body as it stands (it need not parse).
LocalHttpResponse jsonReply(int status, const QByteArray& json);

} // namespace velantis::test

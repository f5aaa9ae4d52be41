#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

#include "platform/local_http_server.h"

namespace velantis::test {

// A loopback test server answering from per-route handlers and recording every request together
// with Clock::instance().now() at its arrival. A route is a method and a path prefix; the longest
// matching prefix wins, and among equal ones the latest added, so a test can override a default.
// Unrouted requests get 404. UI thread only.
class RoutedTestServer {
public:
    using Route = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

    struct Received {
        LocalHttpRequest request;
        QDateTime at;
    };

    RoutedTestServer();

    QString origin() const { return server_.origin(); }

    void route(const QByteArray& method, const QString& pathPrefix, Route handler);
    // Answers the listed responses in turn, then repeats the last one.
    void script(const QByteArray& method, const QString& pathPrefix, QList<LocalHttpResponse> replies);

    const std::vector<Received>& received() const { return received_; }
    // The requests whose path starts with `pathPrefix`, in arrival order.
    std::vector<Received> receivedAt(const QString& pathPrefix) const;

private:
    struct Entry {
        QByteArray method;
        QString prefix;
        Route handler;
    };

    LocalHttpResponse answer(const LocalHttpRequest& request);

    LocalHttpServer server_;
    std::vector<Entry> routes_;
    std::vector<Received> received_;
};

LocalHttpResponse jsonReply(int status, const QByteArray& json);

} // namespace velantis::test

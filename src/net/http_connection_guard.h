#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "platform/local_http_server.h"

class QTcpSocket;

namespace velantis {

// Watches one connection of LocalHttpServer so that no client can hold it, or fill the memory, for
// ever. A request's head (request line and headers) must be complete within `header` of the
// connection opening or of the request's first byte; between requests, and while a body arrives,
// `idle` may pass without a byte. While the handler works on a request no time-out runs. A body
// larger than what `bodyLimit` allows for the request (asked once its head is complete) is refused
// with 413 before it is read: the rest is discarded unread, and the connection closed. A connection
// that runs out of time is closed without an answer. Lives as a child of its socket and must be made
// before the HTTP server connects to the socket, so that it sees each arrival first. UI thread only.
class HttpConnectionGuard final : public QObject {
    Q_OBJECT
public:
    using Timeouts = LocalHttpServer::Timeouts;
    using BodyLimit = LocalHttpServer::BodyLimit;

    HttpConnectionGuard(QTcpSocket* socket, Timeouts timeouts, BodyLimit bodyLimit);

    // The guard of a socket, or null.
    static HttpConnectionGuard* of(QTcpSocket* socket);

    // The HTTP server hands a complete request to its handler / has written the answer.
    void requestStarted();
    void requestAnswered();

private:
    enum class Stage { Head, Body, Busy, Idle, Refused };

    void arrived();
    void scanHead(const QByteArray& bytes);
    void headComplete(const QByteArray& head, qint64 bodyBytesSoFar);
    void countBody(qint64 bytes);
    void refuse(qint64 limit);
    void expire();
    void arm(std::chrono::milliseconds after);

    QTcpSocket* socket_;
    Timeouts timeouts_;
    BodyLimit bodyLimit_;
    QTimer timer_;
    Stage stage_ = Stage::Head;
    QByteArray head_;
    std::optional<qint64> bodyLimitBytes_;
    qint64 bodyBytes_ = 0;
    int busy_ = 0;
};

} // namespace velantis

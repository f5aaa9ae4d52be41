/*
 * Each accepted socket gets a Connection record. onReadable() gathers bytes until the blank line
 * that ends the request head, copies the chosen route's body into the record and writes the status
 * line and headers. pump() then writes body chunks, and runs again on each bytesWritten signal or
 * when a pause timer fires. Records are only added to connections_, never removed, so the raw
 * pointers the lambdas capture stay valid while the server lives.
 */
#include "support/streaming_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace velantis::test {

struct StreamingHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray head;
    // Set once the head is complete; later reads are ignored, so anything after the head is never
    // parsed.
    bool answering = false;
    Body body;
    // The body offset already written; the next chunk starts here.
    qint64 sent = 0;
    bool waiting = false; // a pause between chunks is running
};

StreamingHttpServer::Body StreamingHttpServer::fromData(QByteArray data, QByteArray contentType)
{
    Body body;
    body.contentType = std::move(contentType);
    body.size = data.size();
    body.bytes = [data = std::move(data)](qint64 offset, qint64 length) { return data.mid(offset, length); };
    return body;
}

StreamingHttpServer::Body StreamingHttpServer::generated(qint64 size)
{
    Body body;
    body.size = size;
    body.bytes = [](qint64 offset, qint64 length) {
        QByteArray chunk(length, Qt::Uninitialized);
        for (qint64 i = 0; i < length; ++i)
            chunk[i] = char((offset + i) % 251);
        return chunk;
    };
    return body;
}

StreamingHttpServer::StreamingHttpServer()
{
    connect(&server_, &QTcpServer::newConnection, this, &StreamingHttpServer::accept);
    // With port 0, QTcpServer picks a free port; origin() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
}

StreamingHttpServer::~StreamingHttpServer()
{
    // abort() drops each connection at once, without flushing what is still queued.
    for (const auto& connection : connections_) {
        if (connection->socket)
            connection->socket->abort();
    }
}

QString StreamingHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void StreamingHttpServer::route(const QString& pathPrefix, Body body)
{
    routes_.emplace_back(pathPrefix, std::move(body));
}

void StreamingHttpServer::accept()
{
    // One newConnection signal can stand for several pending sockets, so the loop takes them all.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection* raw = connection.get();
        connections_.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadable(raw); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { pump(raw); });
    }
}

void StreamingHttpServer::onReadable(Connection* connection)
{
    if (!connection->socket || connection->answering)
        return;
    connection->head += connection->socket->readAll();
    const qsizetype end = connection->head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    connection->answering = true;
    // "GET /files/a?x=1 HTTP/1.1" gives the target "/files/a?x=1". A line without a space records
    // an empty target, which only a route with an empty prefix matches.
    const QList<QByteArray> requestLine = connection->head.left(connection->head.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    requests_.append(target);

    const std::pair<QString, Body>* best = nullptr;
    for (const auto& candidate : routes_) {
        if (target.startsWith(candidate.first) && (!best || candidate.first.size() >= best->first.size()))
            best = &candidate;
    }
    // The body is copied, so a route added later does not change an answer already in progress.
    connection->body = best ? best->second : fromData("not found", "text/plain");
    if (!best)
        connection->body.status = 404;

    const Body& body = connection->body;
    // Every status carries the reason phrase "Status"; "Connection: close" ends each socket after
    // one answer.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(body.status) +
                      " Status\r\nContent-Type: " + body.contentType + "\r\nConnection: close\r\n";
    if (body.sendLength)
        head += "Content-Length: " + QByteArray::number(body.size) + "\r\n";
    head += "\r\n";
    connection->socket->write(head);
    pump(connection);
}

void StreamingHttpServer::pump(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    // While a pause timer runs, bytesWritten calls return here, so no chunk goes out early.
    if (!socket || !connection->answering || connection->waiting)
        return;
    const Body& body = connection->body;
    // Keep a little queued, no more: the body is made as it goes.
    while (socket->bytesToWrite() < body.chunkBytes) {
        qint64 limit = body.size;
        // With size 1000 and stallAfter 300, the limit is 300. After 300 bytes pump() returns
        // without disconnecting, so the peer waits on an open connection that sends nothing more.
        if (body.stallAfter >= 0)
            limit = std::min(limit, body.stallAfter);
        if (connection->sent >= limit) {
            // The socket closes only once the whole body is written and flushed. While bytes are
            // still queued, the next bytesWritten call comes back here.
            if (connection->sent >= body.size && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
            return;
        }
        // The last chunk is shorter: size 100000 in 65536-byte chunks goes out as 65536 and then
        // 34464.
        const qint64 length = std::min(body.chunkBytes, limit - connection->sent);
        socket->write(body.bytes(connection->sent, length));
        connection->sent += length;
        if (body.pause.count() > 0) {
            connection->waiting = true;
            // After one chunk the loop stops, and the timer, owned by this server, resumes it.
            QTimer::singleShot(body.pause, this, [this, connection] {
                connection->waiting = false;
                pump(connection);
            });
            return;
        }
    }
}

} // namespace velantis::test

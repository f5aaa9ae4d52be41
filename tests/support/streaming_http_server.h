#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace velantis::test {

// A loopback HTTP/1.1 server for downloads that a whole-answer server cannot play: a body of any
// size generated as it is sent (never held whole), sent in chunks as fast as the socket drains or
// with a pause between chunks, with or without a Content-Length (without: the body ends when the
// connection closes), and a peer that stalls after some bytes and keeps the connection open. Each
// route is a path prefix (the longest wins); anything else answers 404. UI thread only.
class StreamingHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Body {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        qint64 size = 0;
        // The bytes [offset, offset + length) of the body.
        std::function<QByteArray(qint64 offset, qint64 length)> bytes;
        bool sendLength = true;
        qint64 chunkBytes = 64 * 1024;
        std::chrono::milliseconds pause{0}; // between chunks
        qint64 stallAfter = -1;             // stop sending after this many body bytes; -1: never
    };
    static Body fromData(QByteArray data, QByteArray contentType = "application/octet-stream");
    // `size` bytes of a repeating pattern.
    static Body generated(qint64 size);

    StreamingHttpServer();
    ~StreamingHttpServer() override;

    // "http://127.0.0.1:PORT"
    QString origin() const;
    void route(const QString& pathPrefix, Body body);
    // The request targets (path and query) in arrival order.
    const QStringList& requests() const { return requests_; }

private:
    struct Connection;
    void accept();
    void onReadable(Connection* connection);
    void pump(Connection* connection);

    QTcpServer server_;
    std::vector<std::pair<QString, Body>> routes_;
    std::vector<std::unique_ptr<Connection>> connections_;
    QStringList requests_;
};

} // namespace velantis::test

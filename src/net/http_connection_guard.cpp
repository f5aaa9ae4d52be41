#include "net/http_connection_guard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "platform/ip_address.h"

namespace velantis {

namespace {

// Larger heads are refused by the HTTP parser anyway; this bounds what is kept while looking.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");

// The request line and headers of a complete head; the body stays empty.
std::optional<LocalHttpRequest> parseHead(const QByteArray& head, const IpAddress& peer)
{
    const QList<QByteArray> lines = head.left(head.size() - kHeadEnd.size()).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/'))
        return std::nullopt;
    LocalHttpRequest request;
    request.method = requestLine[0].toUpper();
    request.url = QUrl::fromEncoded("http://127.0.0.1" + requestLine[1]);
    request.path = request.url.path();
    request.query = QUrlQuery(request.url);
    request.remoteAddress = peer;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return request;
}

} // namespace

HttpConnectionGuard::HttpConnectionGuard(QTcpSocket* socket, Timeouts timeouts, BodyLimit bodyLimit)
    : QObject(socket), socket_(socket), timeouts_(timeouts), bodyLimit_(std::move(bodyLimit))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &HttpConnectionGuard::expire);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnectionGuard::arrived);
    arm(timeouts_.header);
}

HttpConnectionGuard* HttpConnectionGuard::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<HttpConnectionGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void HttpConnectionGuard::requestStarted()
{
    ++busy_;
    stage_ = Stage::Busy;
    timer_.stop();
}

void HttpConnectionGuard::requestAnswered()
{
    if (busy_ > 0)
        --busy_;
    if (busy_ > 0 || stage_ != Stage::Busy)
        return;
    stage_ = Stage::Idle;
    head_.clear();
    arm(timeouts_.idle);
}

void HttpConnectionGuard::arrived()
{
    switch (stage_) {
    case Stage::Busy:
        return; // a pipelined request: the server keeps it for later
    case Stage::Refused:
        socket_->readAll();
        return;
    case Stage::Idle:
        stage_ = Stage::Head;
        arm(timeouts_.header);
        [[fallthrough]];
    case Stage::Head:
        scanHead(socket_->peek(socket_->bytesAvailable()));
        return;
    case Stage::Body:
        arm(timeouts_.idle);
        countBody(socket_->bytesAvailable());
        return;
    }
}

void HttpConnectionGuard::scanHead(const QByteArray& bytes)
{
    const qsizetype from = std::max<qsizetype>(0, head_.size() - (kHeadEnd.size() - 1));
    head_.append(bytes);
    const qsizetype end = head_.indexOf(kHeadEnd, from);
    if (end < 0) {
        if (head_.size() > kMaxHeadBytes)
            expire();
        return;
    }
    const qsizetype headSize = end + kHeadEnd.size();
    const qint64 bodySoFar = head_.size() - headSize;
    head_.truncate(headSize);
    headComplete(head_, bodySoFar);
}

void HttpConnectionGuard::headComplete(const QByteArray& head, qint64 bodyBytesSoFar)
{
    stage_ = Stage::Body;
    bodyBytes_ = 0;
    bodyLimitBytes_.reset();
    arm(timeouts_.idle);
    const std::optional<LocalHttpRequest> request =
        parseHead(head, IpAddress(socket_->peerAddress().toString()));
    if (!request || !bodyLimit_)
        return; // the HTTP server answers a malformed head itself
    const std::optional<qint64> limit = bodyLimit_(*request);
    if (!limit)
        return;
    const QByteArray length = request->header("Content-Length");
    bool known = false;
    const qint64 announced = length.toLongLong(&known);
    if (known && announced > *limit) {
        refuse(*limit);
        return;
    }
    // Without a length (chunked) the bytes are counted as they come.
    if (!known) {
        bodyLimitBytes_ = limit;
        countBody(bodyBytesSoFar);
    }
}

void HttpConnectionGuard::countBody(qint64 bytes)
{
    if (!bodyLimitBytes_)
        return;
    bodyBytes_ += bytes;
    if (bodyBytes_ > *bodyLimitBytes_)
        refuse(*bodyLimitBytes_);
}

void HttpConnectionGuard::refuse(qint64 limit)
{
    stage_ = Stage::Refused;
    // The HTTP server reads no more of this connection; what still comes is dropped unread, so that
    // the client sees the answer instead of a reset and the memory stays free.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnectionGuard::arrived);
    if (socket_->isTransactionStarted())
        socket_->commitTransaction();
    socket_->readAll();
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{"error", QJsonObject{{"code", 413},
                                              {"message",
                                               QStringLiteral("The request body is larger than the %1 bytes "
                                                              "this address accepts.")
                                                   .arg(limit)}}}})
            .toJson(QJsonDocument::Compact);
    socket_->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // The client closes once it has the answer; one that keeps sending is cut off.
    arm(timeouts_.header);
}

void HttpConnectionGuard::expire()
{
    timer_.stop();
    socket_->abort();
    socket_->deleteLater();
}

void HttpConnectionGuard::arm(std::chrono::milliseconds after)
{
    timer_.start(after);
}

} // namespace velantis

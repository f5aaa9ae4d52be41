#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "platform/local_http_server.h"

namespace velantis::test {

// A loopback HTTP proxy that forwards every request to a target "host:port" and keeps what it saw,
// so that a test can check what a client really sent to a server it does not control.
class RecordingProxy final {
public:
    struct Seen {
        QByteArray method;
        QString path;
        QString query; // as received, encoded; empty when there was none
        HttpHeaders headers;
        QByteArray body;
        QByteArray answer; // the target's answer body, once it came

        QByteArray header(const QByteArray& name) const;
    };

    explicit RecordingProxy(QString targetHostPort);

    QString hostPort() const;
    const QList<Seen>& seen() const { return *seen_; }
    // Requests whose path ends with `suffix`.
    QList<Seen> seenEndingWith(const QString& suffix) const;
    void clear() { seen_->clear(); }

private:
    LocalHttpServer server_;
    std::shared_ptr<QList<Seen>> seen_ = std::make_shared<QList<Seen>>();
};

} // namespace velantis::test

#pragma once

#include <QList>
#include <QObject>

#include <functional>

#include "platform/local_http_server.h"

namespace velantis::test {

// A loopback HTTP server that records every request and answers with a reply function the test
// sets. hold() keeps answers back until release() (a peer that does not answer in time); the
// destructor releases what is still held.
class ScriptedHttpServer final : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

    ScriptedHttpServer();
    ~ScriptedHttpServer() override;

    QString origin() const { return server_.origin(); }
    void setReply(Reply reply) { reply_ = std::move(reply); }
    const QList<LocalHttpRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    void hold() { holding_ = true; }
    void release();

signals:
    void released();

private:
    static QCoro::Task<LocalHttpResponse> handle(ScriptedHttpServer* self, LocalHttpRequest request);

    LocalHttpServer server_;
    Reply reply_;
    QList<LocalHttpRequest> requests_;
    bool holding_ = false;
};

} // namespace velantis::test

#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "platform/local_http_server.h"

namespace velantis::test {

// A loopback stand-in for one remote service: it records every request in arrival order and answers each
// with the current reply function (by default 404). UI thread only.
class ScriptedServer {
public:
    using Reply = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

    ScriptedServer();

    void setReply(Reply reply) { reply_ = std::move(reply); }
    // "http://127.0.0.1:PORT"
    QString origin() const { return server_.origin(); }
    const QList<LocalHttpRequest>& requests() const { return requests_; }
    // Stops listening, so that the next request to origin() fails to connect.
    void close() { server_.close(); }

private:
    LocalHttpServer server_;
    Reply reply_;
    QList<LocalHttpRequest> requests_;
};

} // namespace velantis::test

#include "support/scripted_http_server.h"

#include <QCoreApplication>
#include <QCoroSignal>

namespace velantis::test {

ScriptedHttpServer::ScriptedHttpServer()
{
    server_.setHandler([this](LocalHttpRequest request) { return handle(this, std::move(request)); });
    server_.listen(0);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // The awaiting answers are resumed by queued calls; deliver them now, while the members live.
    release();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ScriptedHttpServer::release()
{
    holding_ = false;
    emit released();
}

QCoro::Task<LocalHttpResponse> ScriptedHttpServer::handle(ScriptedHttpServer* self, LocalHttpRequest request)
{
    self->requests_.append(request);
    if (self->holding_)
        co_await qCoro(self, &ScriptedHttpServer::released);
    co_return self->reply_ ? self->reply_(request) : LocalHttpResponse::text(404, "no reply set");
}

} // namespace velantis::test

/*
 * Records each request, then answers it at once with the current reply function, or a 404 text
 * when none is set.
 */
#include "support/scripted_server.h"

namespace velantis::test {

ScriptedServer::ScriptedServer()
{
    server_.setHandler([this](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        requests_.append(request);
        co_return reply_ ? reply_(request) : LocalHttpResponse::text(404, "no reply set");
    });
    server_.listen();
}

} // namespace velantis::test

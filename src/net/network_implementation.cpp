/*
 * Each call makes a new object owned by the caller: a Qt network transport or a Qt loopback HTTP
 * server.
 */
#include "net/network_implementation.h"

#include "net/loopback_server.h"
#include "net/qt_http_transport.h"

namespace velantis {

std::unique_ptr<HttpTransport> NetworkImplementation::createTransport()
{
    return createQtHttpTransport();
}

std::unique_ptr<LoopbackServer> NetworkImplementation::createServer()
{
    return createQtLoopbackServer();
}

} // namespace velantis

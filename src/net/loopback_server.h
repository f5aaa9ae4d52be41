#pragma once

#include "platform/network_module.h"

namespace velantis {

// LoopbackServer over Qt's HTTP server.
std::unique_ptr<LoopbackServer> createQtLoopbackServer();

} // namespace velantis

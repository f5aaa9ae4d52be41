#pragma once

#include "platform/network_module.h"

namespace velantis {

// What the network module gives: Qt's network access and HTTP server behind the interfaces of
// platform/network_module.h.
class NetworkImplementation : public NetworkModule {
public:
    std::unique_ptr<HttpTransport> createTransport() override;
    std::unique_ptr<LoopbackServer> createServer() override;
};

// For programs that link this library instead of loading the module (tests, the sandbox, benches):
// hands it to NetworkModule::useBuiltIn().
void useBuiltInNetwork();

} // namespace velantis

#pragma once

#include "platform/network_module.h"

namespace velantis {

// HttpTransport over QNetworkAccessManager, which it owns: destroying it stops Qt's network thread.
std::unique_ptr<HttpTransport> createQtHttpTransport();

} // namespace velantis

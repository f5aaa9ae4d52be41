#pragma once

#include "host/module_abi.h"

namespace velantis {

// Checks the host's context and starts the application's start-up (which goes on asynchronously
// and reports to the host through the context's callbacks). 0 when it started; 1 when the context
// is unusable (wrong ABI version, no window or a callback missing).
int startModule(const VelantisHostContext* context);

} // namespace velantis

#pragma once

#include "host/module_abi.h"

namespace velantis {

// Checks the host context and starts the program's start-up; 0 on success.
int startModule(const VelantisHostContext* context);

}  // namespace velantis

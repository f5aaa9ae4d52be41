// The application module's single exported symbol.
#include "host/module_abi.h"
#include "shell/module_start.h"

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext* context)
{
    return velantis::startModule(context);
}

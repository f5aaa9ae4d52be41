// A module whose entry point refuses to start.
#include "host/module_abi.h"

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext*)
{
    return 3;
}

// A module that leaves a file named "module-ran" in the working directory as soon as it is loaded,
// before any entry point is called: the proof that a planted library was run.
#include <cstdio>

#include "host/module_abi.h"

namespace {

__attribute__((constructor)) void markLoad()
{
    if (std::FILE* mark = std::fopen("module-ran", "w"))
        std::fclose(mark);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext*)
{
    return 0;
}

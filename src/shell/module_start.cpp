#include "shell/module_start.h"

#include <memory>

#include "main.h"
#include "shell/abi_module_host.h"

namespace velantis {

int startModule(const VelantisHostContext* context)
{
    if (!AbiModuleHost::isUsable(context))
        return 1;
    // The task runs on by itself; the host object lives in its frame until it ends.
    main(std::make_shared<AbiModuleHost>(*context));
    return 0;
}

} // namespace velantis

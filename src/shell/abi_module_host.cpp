/*
 * Wraps the host's C context. isUsable vets a raw context before construction. Each forwarding
 * method calls the matching callback with the host's data pointer, and only while the guarded
 * window still exists.
 */
#include "shell/abi_module_host.h"

namespace velantis {

AbiModuleHost::AbiModuleHost(const VelantisHostContext& context)
    : context_(context), window_(static_cast<QWidget*>(context.window))
{
}

bool AbiModuleHost::isUsable(const VelantisHostContext* context)
{
    return context && context->abiVersion == VELANTIS_MODULE_ABI_VERSION && context->window &&
           context->attachContent && context->firstFrameDrawn && context->startFailed;
}

bool AbiModuleHost::attachContent(QWidget* root)
{
    if (!window_ || !root)
        return false;
    // Returns true whenever the callback was made, because the callback itself reports nothing
    // back.
    context_.attachContent(context_.hostData, root);
    return true;
}

void AbiModuleHost::firstFrameDrawn()
{
    if (window_)
        context_.firstFrameDrawn(context_.hostData);
}

void AbiModuleHost::startFailed(const QString& message)
{
    // The UTF-8 buffer lives only until the end of this statement, so the callback must copy the
    // text if it wants to keep it.
    if (window_)
        context_.startFailed(context_.hostData, message.toUtf8().constData());
}

} // namespace velantis

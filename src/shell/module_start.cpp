#include "shell/module_start.h"

#include <QTimer>
#include <QWidget>

namespace velantis {

int startModule(const VelantisHostContext* context)
{
    if (!context || context->abiVersion != VELANTIS_MODULE_ABI_VERSION || !context->window)
        return 1;
    auto* window = static_cast<QWidget*>(context->window);
    QTimer::singleShot(0, window, [context] { context->firstFrameDrawn(context->hostData); });
    return 0;
}

}  // namespace velantis

// A module that starts but never reports a frame.
#include <QLabel>
#include <QWidget>

#include "host/module_abi.h"

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext* context)
{
    context->attachContent(context->hostData, new QLabel(QStringLiteral("never drawn")));
    return 0;
}

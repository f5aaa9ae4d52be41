// A module whose start-up fails after its entry point has returned.
#include <QTimer>
#include <QWidget>

#include "host/module_abi.h"

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext* context)
{
    const VelantisHostContext copy = *context;
    QTimer::singleShot(0, static_cast<QWidget*>(copy.window), [copy] {
        copy.startFailed(copy.hostData, "test module: the back end could not be reached");
        // A frame after the failure must not bring the window back.
        copy.firstFrameDrawn(copy.hostData);
    });
    return 0;
}

// A module that reports a first frame at once and then many more, some from the event loop.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "host/module_abi.h"

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext* context)
{
    const VelantisHostContext copy = *context;
    copy.attachContent(copy.hostData, new QLabel(QStringLiteral("frames")));
    copy.firstFrameDrawn(copy.hostData);
    copy.firstFrameDrawn(copy.hostData);
    auto* window = static_cast<QWidget*>(copy.window);
    for (int i = 0; i < 5; ++i)
        QTimer::singleShot(0, window, [copy] { copy.firstFrameDrawn(copy.hostData); });
    return 0;
}

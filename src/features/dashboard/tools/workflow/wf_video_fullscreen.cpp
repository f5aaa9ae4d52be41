#include "features/dashboard/tools/workflow/wf_video_fullscreen.h"

namespace velantis {

QCoro::Task<WfVideoOutcome> showWfVideoFullscreen(QPointer<QWidget> screen, QByteArray bytes)
{
    Q_UNUSED(bytes);
    co_return screen ? WfVideoOutcome::Unplayable : WfVideoOutcome::ScreenGone;
}

} // namespace velantis

#include "features/dashboard/tools/dance/dance_tool.h"

#include <QMediaPlayer>
#include <QVideoSink>

namespace velantis {

DanceTool::DanceTool(QObject* parent) : DashboardTool(parent)
{
}

DanceTool::~DanceTool()
{
    release();
}

void DanceTool::release()
{
    for (std::unique_ptr<QMediaPlayer>* player : {&motionPlayer, &danceResultPlayer}) {
        if (*player) {
            (*player)->stop();
            player->reset();
        }
    }
    motionVideoController.reset();
    danceResultVideoController.reset();
}

} // namespace velantis

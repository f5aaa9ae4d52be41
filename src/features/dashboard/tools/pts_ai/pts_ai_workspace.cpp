#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"

#include <QPainter>

#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"

namespace velantis {

PtsAiWorkspace::PtsAiWorkspace(const PtsTool& chosen, OneClickServices services, std::function<void()> back,
                               QWidget* parent)
    : QWidget(parent), tool(chosen), onBack(std::move(back)),
      state_(new PtsAiWorkspaceState(this, chosen, std::move(services)))
{
    setObjectName(QStringLiteral("ptsAiWorkspace"));
}

void PtsAiWorkspace::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0xFFFAF9F7));
}

} // namespace velantis

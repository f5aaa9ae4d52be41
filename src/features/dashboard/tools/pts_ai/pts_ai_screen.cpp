/*
 * Creates the tab's widget and hands it, with the services, to its state, which builds everything
 * shown inside it.
 */
#include "features/dashboard/tools/pts_ai/pts_ai_screen.h"

#include "features/dashboard/tools/pts_ai/pts_ai_screen_state.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"

namespace velantis {

PtsAiScreen::PtsAiScreen(OneClickServices services, QWidget* parent)
    : QWidget(parent), state_(new PtsAiScreenState(this, std::move(services)))
{
    setObjectName(QStringLiteral("ptsAiScreen"));
}

} // namespace velantis

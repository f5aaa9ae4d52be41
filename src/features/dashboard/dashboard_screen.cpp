/*
 * Builds the screen's DashboardScreenState from the screen and its services, then calls initState
 * so start-up work is scheduled.
 */
#include "features/dashboard/dashboard_screen.h"

#include "features/dashboard/dashboard_screen_state.h"

namespace velantis {

DashboardScreen::DashboardScreen(QWidget* parent, DashboardServices services)
    : QWidget(parent), state_(new DashboardScreenState(this, std::move(services)))
{
    setObjectName(QStringLiteral("dashboardScreen"));
    state_->initState();
}

} // namespace velantis

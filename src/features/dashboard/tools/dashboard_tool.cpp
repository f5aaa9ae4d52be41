/*
 * Applies a tool's field change and then signals its panel.
 */
#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

void DashboardTool::update(const std::function<void()>& change)
{
    change();
    emit changed();
}

} // namespace velantis

/*
 * Creates the settings screen, hands it to a SettingsScreenState that builds its contents, then
 * starts that state's loads.
 */
#include "features/settings/settings_screen.h"

#include "features/settings/settings_screen_state.h"

namespace velantis {

SettingsScreen::SettingsScreen(SettingsServices services, QWidget* parent)
    : QWidget(parent), state_(new SettingsScreenState(this, std::move(services)))
{
    setObjectName(QStringLiteral("settingsScreen"));
    state_->initState();
}

} // namespace velantis

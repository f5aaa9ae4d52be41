#include "features/auth/register_screen.h"

#include "features/auth/register_screen_state.h"

namespace velantis {

// Creates the page and gives itself to a RegisterScreenState, which builds all of its widgets
// during construction. The actions are moved in.
RegisterScreen::RegisterScreen(AccountActions actions, QWidget* parent)
    : QWidget(parent), state_(new RegisterScreenState(this, std::move(actions)))
{
    setObjectName(QStringLiteral("registerScreen"));
}

} // namespace velantis

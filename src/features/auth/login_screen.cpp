#include "features/auth/login_screen.h"

#include "features/auth/login_screen_state.h"

namespace velantis {

// Creates the page and hands itself to a LoginScreenState, which builds all of this screen's child
// widgets while it is being constructed.
LoginScreen::LoginScreen(AccountActions actions, QWidget* parent)
    : QWidget(parent), state_(new LoginScreenState(this, std::move(actions)))
{
    setObjectName(QStringLiteral("loginScreen"));
}

} // namespace velantis

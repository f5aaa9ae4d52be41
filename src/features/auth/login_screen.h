#pragma once

#include <QWidget>

#include "features/auth/account_actions.h"

namespace velantis {

class LoginScreenState;

// The sign-in page that AuthGate shows while nobody is signed in. Every build of it starts fresh
// (empty fields, no message). Its state object holds the fields and operations.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AccountActions actions = AccountActions::fromAuthService(),
                         QWidget* parent = nullptr);

    LoginScreenState* state() const { return state_; }

private:
    LoginScreenState* state_;
};

} // namespace velantis

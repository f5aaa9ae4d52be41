#pragma once

#include <QWidget>

#include "features/auth/account_actions.h"

namespace velantis {

class RegisterScreenState;

// The registration page, pushed above the navigation stack's root by the sign-in page. It removes
// itself after a successful registration or Google sign-in, and on its back button and its
// "Đăng nhập" link. Its state object holds the fields and operations.
class RegisterScreen final : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(AccountActions actions = AccountActions::fromAuthService(),
                            QWidget* parent = nullptr);

    RegisterScreenState* state() const { return state_; }

private:
    RegisterScreenState* state_;
};

} // namespace velantis

#pragma once

#include <QWidget>

namespace velantis {

class AuthGateState;

// The home of the application's root: it lives for the whole run and shows the one top-level page
// the sign-in state calls for (see AuthGateState), and it answers the window's close button with
// the exit confirmation.
class AuthGate final : public QWidget {
    Q_OBJECT
public:
    explicit AuthGate(QWidget* parent = nullptr);

    AuthGateState* state() const { return state_; }

private:
    AuthGateState* state_;
};

} // namespace velantis

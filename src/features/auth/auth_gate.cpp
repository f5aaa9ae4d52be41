#include "features/auth/auth_gate.h"

#include "features/auth/auth_gate_state.h"

namespace velantis {

// Creating the state is enough: its constructor lays out the gate and puts in the first page.
AuthGate::AuthGate(QWidget* parent) : QWidget(parent), state_(new AuthGateState(this))
{
    setObjectName(QStringLiteral("authGate"));
}

} // namespace velantis

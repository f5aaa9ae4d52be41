#pragma once

#include <QWidget>

#include "features/dashboard/dashboard_services.h"

namespace velantis {

class DashboardScreenState;

// The main screen after sign-in, as AuthGate admits a user to it: the frame of the generation tools.
// Everything it shows and does is its state's (DashboardScreenState), which goes with it.
class DashboardScreen final : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr,
                             DashboardServices services = DashboardServices::product());

    DashboardScreenState* state() const { return state_; }

private:
    DashboardScreenState* state_;
};

} // namespace velantis

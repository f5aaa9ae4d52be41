#pragma once

#include <QCoroTask>
#include <QWidget>

namespace velantis {

class AppButton;

// The main screen after sign-in, as AuthGate admits a user to it. For now it shows the product
// name, the signed-in address and the sign-out action, which asks first and then signs out through
// AuthService (AuthGate then shows the sign-in page).
class DashboardScreen final : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr);

    AppButton* signOutButton() const { return signOut_; }
    QCoro::Task<void> signOut();

private:
    AppButton* signOut_;
};

} // namespace velantis

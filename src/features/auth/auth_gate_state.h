#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "ui/screen_state.h"

namespace velantis {

class AuthGate;
class DocumentSubscription;
struct DocumentSnapshot;

// The state of AuthGate. It follows the authentication client's sign-in state (restoring a stored
// session first) and, for a signed-in user, the document "users/" + uid through the realtime
// document client, whose boolean field `locked` it mirrors into CreditService::isLocked. The page
// shown, in this order of tests:
//   Waiting       until the first sign-in state is known: a plain page with a spinner;
//   SignIn        nobody signed in: LoginScreen;
//   CheckingLock  the first lock answer for the user is awaited: "Đang kiểm tra tài khoản...";
//   Locked        the account's `locked` is true: LockedScreen;
//   Admitted      otherwise: DashboardScreen.
// A lock document that cannot be read lets the user through (only a diagnostic line tells). A
// missing document, a missing field or a non-boolean value counts as not locked. A sign-out, or a
// switch to another user, arms the lock check again. Each page is built anew when it is shown; the
// sign-in page that follows AuthService's sign-out of a locked account shows the locked text.
//
// Two seconds after the first admission the automatic update check runs, once per gate (the gate
// lives for the whole run). Every close request of the window opens the exit confirmation; "Thoát"
// destroys the window through WindowControl. UI thread only.
class AuthGateState final : public ScreenState {
    Q_OBJECT
public:
    enum class View { Waiting, SignIn, CheckingLock, Locked, Admitted };
    Q_ENUM(View)

    // What the gate asks of the update service. checkForUpdate gives the update information when a
    // newer version exists (nothing on failure); showUpdateDialog opens the update dialog over the
    // gate. The product's are UpdateService::check and UpdatePrompts::showUpdateDialog.
    struct UpdateHooks {
        std::function<QCoro::Task<std::optional<QVariantMap>>()> checkForUpdate;
        std::function<void(QWidget* gate, const QVariantMap& info)> showUpdateDialog;
    };
    static void setUpdateHooks(UpdateHooks hooks);
    static UpdateHooks defaultUpdateHooks();

    static constexpr int kUpdateDelayMs = 2000;

    explicit AuthGateState(AuthGate* gate);
    ~AuthGateState() override;

    std::optional<bool> isLocked;
    bool checkingLock = true;
    QPointer<DocumentSubscription> lockedSubscription;
    QMetaObject::Connection authSubscription;
    bool updateChecked = false;

    View view() const { return view_; }
    QWidget* currentPage() const { return page_; }

    void startLockedListener(const QString& uid);
    void stopLockedListener();
    QCoro::Task<void> checkForUpdate();
    QCoro::Task<void> onWindowClose();

signals:
    void viewChanged(velantis::AuthGateState::View view);

private:
    void initState();
    QCoro::Task<void> restoreSession();
    void onAuthStateChanged();
    void onSnapshot(const DocumentSnapshot& snapshot);
    void onLockError(const QString& message);
    void sync() override;
    View chooseView() const;
    QWidget* buildPage(View view);

    AuthGate* gate_;
    QWidget* page_ = nullptr;
    View view_ = View::Waiting;
    bool authKnown_ = false;
    QString lockedUid_;
};

} // namespace velantis

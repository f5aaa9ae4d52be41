/*
 * Drives the gate's page from two inputs: the authentication client's sign-in state and, for each
 * signed-in user, a realtime watch on that user's document, whose `locked` field decides
 * admission. Every change funnels into sync(), which picks a View with chooseView() and builds a
 * fresh page only when the View differs. The constructor installs the Waiting page, then
 * initState() hooks the window's close request and the sign-in signal and defers the session
 * restore to the event loop. Each coroutine stops early when whileShown yields an empty result.
 */
#include "features/auth/auth_gate_state.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "core/account/credit_service.h"
#include "core/app/update_service.h"
#include "core/theme/app_theme.h"
#include "features/auth/account_failure.h"
#include "features/auth/auth_gate.h"
#include "features/auth/auth_service.h"
#include "features/auth/locked_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/login_screen_state.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/update/update_prompts.h"
#include "platform/auth_client.h"
#include "platform/clock.h"
#include "platform/document_client.h"
#include "ui/account_background.h"
#include "ui/busy_spinner.h"
#include "ui/confirm_dialog.h"
#include "ui/text_styles.h"
#include "ui/window_control.h"

namespace velantis {
namespace {

// One function-local static holds the hooks: it is filled with the defaults on first use, and
// setUpdateHooks replaces them for every gate.
AuthGateState::UpdateHooks& updateHooks()
{
    static AuthGateState::UpdateHooks hooks = AuthGateState::defaultUpdateHooks();
    return hooks;
}

QWidget* waitingPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("authWaitingPage"));
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new BusySpinner(40, QColor::fromRgba(AppTheme::kPrimary), page), 0, Qt::AlignCenter);
    return page;
}

QWidget* accountCheckPage()
{
    auto* page = new AccountBackground;
    page->setObjectName(QStringLiteral("accountCheckPage"));
    auto* text = new QLabel(QStringLiteral("Đang kiểm tra tài khoản..."), page);
    text->setObjectName(QStringLiteral("accountCheckText"));
    TextStyles::apply(text, 15, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    auto* layout = new QVBoxLayout(page);
    // The stretches above and below keep the spinner and its text centred vertically as one block.
    layout->addStretch(1);
    layout->addWidget(new BusySpinner(40, QColor::fromRgba(AppTheme::kPrimary), page), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

void AuthGateState::setUpdateHooks(UpdateHooks hooks)
{
    updateHooks() = std::move(hooks);
}

AuthGateState::UpdateHooks AuthGateState::defaultUpdateHooks()
{
    return {&UpdateService::check, &UpdatePrompts::showUpdateDialog};
}

AuthGateState::AuthGateState(AuthGate* gate) : ScreenState(gate), gate_(gate)
{
    // The gate's layout has no margins and holds one page at a time, which sync() replaces in
    // place.
    auto* layout = new QVBoxLayout(gate);
    layout->setContentsMargins(0, 0, 0, 0);
    // view_ starts as Waiting, so the first page is the waiting page and a sync() that still
    // chooses Waiting builds nothing.
    page_ = buildPage(view_);
    layout->addWidget(page_);
    initState();
}

AuthGateState::~AuthGateState()
{
    // Schedules the lock subscription's deletion and cuts the sign-in connection before the
    // members go.
    stopLockedListener();
    QObject::disconnect(authSubscription);
}

void AuthGateState::initState()
{
    WindowControl& window = WindowControl::instance();
    connect(&window, &WindowControl::closeRequested, this, [this] { onWindowClose(); });
    // Close requests reach onWindowClose's confirmation instead of closing the window directly.
    window.setPreventClose(true);
    authSubscription = connect(&AuthClient::instance(), &AuthClient::authStateChanged, this,
                               &AuthGateState::onAuthStateChanged);
    // The first answer comes once a stored session has been looked for; started from the event loop
    // so that whoever made the gate sees it waiting first.
    QTimer::singleShot(0, this, [this] { restoreSession(); });
}

QCoro::Task<void> AuthGateState::restoreSession()
{
    try {
        // When whileShown yields an empty result, the coroutine stops without touching the state.
        if (!co_await whileShown(AuthClient::instance().restoreSession()))
            co_return;
    } catch (const std::exception& error) {
        // A failed restore is only logged; the fallback below still settles the view from whatever
        // currentUser() reports.
        qDebug().noquote() << QStringLiteral("AuthGate: session not restored: ") +
                                  QString::fromUtf8(error.what());
    }
    // If the client has already emitted authStateChanged, authKnown_ is set and the state is
    // current; otherwise this call makes the first known state, so the gate leaves Waiting after
    // the restore attempt.
    if (!authKnown_)
        onAuthStateChanged();
}

void AuthGateState::onAuthStateChanged()
{
    authKnown_ = true;
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    // When signed out, the watch is dropped and the check is armed again, so the next user starts
    // on CheckingLock.
    if (!user) {
        stopLockedListener();
        setState([this] {
            isLocked.reset();
            checkingLock = true;
        });
        return;
    }
    // Only a new uid restarts the watch; repeated signals for the same user keep the running
    // subscription and its answer.
    if (user->uid != lockedUid_) {
        // Another account's lock answer must not stand for this one.
        if (!lockedUid_.isEmpty()) {
            isLocked.reset();
            checkingLock = true;
        }
        startLockedListener(user->uid);
    }
    sync();
}

void AuthGateState::startLockedListener(const QString& uid)
{
    // Stopping clears lockedUid_, so the new uid must be stored after this call.
    stopLockedListener();
    lockedUid_ = uid;
    const DocumentPath path = DocumentPath::fromSegments({QStringLiteral("users"), uid});
    lockedSubscription = DocumentClient::instance().watchDocument(path, this);
    connect(lockedSubscription, &DocumentSubscription::snapshot, this, &AuthGateState::onSnapshot);
    connect(lockedSubscription, &DocumentSubscription::error, this, &AuthGateState::onLockError);
}

void AuthGateState::stopLockedListener()
{
    lockedUid_.clear();
    if (!lockedSubscription)
        return;
    // It may be the sender of the signal being handled: let it go once that is over.
    QObject::disconnect(lockedSubscription, nullptr, this, nullptr);
    lockedSubscription->deleteLater();
    lockedSubscription = nullptr;
}

void AuthGateState::onSnapshot(const DocumentSnapshot& snapshot)
{
    const QVariant flag = snapshot.fields.value(QStringLiteral("locked"));
    // Only a real boolean true locks: a missing document, an absent field, or a field holding the
    // string "true" or the number 1 all give false.
    const bool locked = snapshot.exists && flag.typeId() == QMetaType::Bool && flag.toBool();
    // CreditService is told on every snapshot, even when the page does not change.
    CreditService::instance().setLocked(locked);
    // A nullopt isLocked compares unequal to both true and false, so the first answer always goes
    // through; checkingLock also forces it after a reset.
    if (isLocked != locked || checkingLock) {
        setState([this, locked] {
            isLocked = locked;
            checkingLock = false;
        });
    }
}

void AuthGateState::onLockError(const QString& message)
{
    qDebug().noquote() << QStringLiteral("AuthGate: locked stream error: ") + message;
    // An error ends the wait but leaves isLocked as it was (nullopt on a first check), and
    // value_or(false) in chooseView then admits the user.
    if (checkingLock)
        setState([this] { checkingLock = false; });
}

AuthGateState::View AuthGateState::chooseView() const
{
    // The tests run in order, so a signed-out user never sees CheckingLock even though
    // checkingLock is true again after a sign-out.
    if (!authKnown_)
        return View::Waiting;
    if (!AuthClient::instance().currentUser())
        return View::SignIn;
    if (checkingLock)
        return View::CheckingLock;
    if (isLocked.value_or(false))
        return View::Locked;
    return View::Admitted;
}

void AuthGateState::sync()
{
    const View next = chooseView();
    // The update check is started at the first Admitted choice, before the same-View return;
    // updateChecked keeps later admissions from starting it again.
    if (next == View::Admitted && !updateChecked) {
        updateChecked = true;
        checkForUpdate();
    }
    if (next == view_)
        return;
    view_ = next;
    QWidget* previous = page_;
    page_ = buildPage(next);
    // replaceWidget hands back the layout item that held the previous page; deleting the item
    // frees it but not the widget.
    delete gate_->layout()->replaceWidget(previous, page_);
    // Handlers of the old page may still be on the stack.
    previous->hide();
    previous->deleteLater();
    emit viewChanged(next);
}

QWidget* AuthGateState::buildPage(View view)
{
    switch (view) {
    case View::Waiting:
        return waitingPage();
    case View::SignIn: {
        auto* login = new LoginScreen;
        // The page that follows the sign-out of a locked account says why; every other starts empty.
        if (AuthService::isSigningOutLockedAccount())
            login->state()->setState(
                [state = login->state()] { state->errorMessage = AccountFailure::kLockedMessage; });
        return login;
    }
    case View::CheckingLock:
        return accountCheckPage();
    case View::Locked:
        return new LockedScreen;
    case View::Admitted:
        return new DashboardScreen;
    }
    // Reached only with a value outside the enum.
    return nullptr;
}

QCoro::Task<void> AuthGateState::checkForUpdate()
{
    // kUpdateDelayMs (2000 ms) is waited first; a wait that is cut short skips the check.
    if (!co_await whileShown(Clock::instance().delay(std::chrono::milliseconds(kUpdateDelayMs))))
        co_return;
    // A copy, so a setUpdateHooks call during the awaits cannot swap the hooks in use.
    const UpdateHooks hooks = updateHooks();
    // The outer optional comes from whileShown and the inner one from the check; the dialog opens
    // only when both hold a value.
    const std::optional<std::optional<QVariantMap>> info = co_await whileShown(hooks.checkForUpdate());
    if (info && *info)
        hooks.showUpdateDialog(gate_, **info);
}

QCoro::Task<void> AuthGateState::onWindowClose()
{
    const ConfirmDialog::Texts texts{QStringLiteral("Thoát ứng dụng?"),
                                     QStringLiteral("Bạn có muốn thoát Velantis không?"),
                                     QStringLiteral("Ở lại"), QStringLiteral("Thoát")};
    const bool leave = co_await ConfirmDialog::ask(gate_->window(), texts, QStringLiteral("exitDialog"));
    // The answer counts even if the gate went meanwhile: it is the user's wish to end the program.
    if (leave)
        WindowControl::instance().destroy();
}

} // namespace velantis

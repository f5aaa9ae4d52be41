/*
 * Hands a screen AccountActions in which every operation is appended to calls_ with its own
 * AsyncResult, which a coroutine then awaits. The test settles each outcome later by index,
 * through succeed or fail: a null exception_ptr is success and any other value is rethrown into
 * the screen's co_await. cancelGoogleSignIn settles its own call at once and fails the recorded
 * Google sign-ins. The destructor settles every call with success, so awaiting coroutines do not
 * wait forever.
 */
#include "features/fake_account.h"

#include "platform/app_exception.h"

namespace velantis::test {
namespace {

QCoro::Task<AuthUser> settleUser(AsyncResult<std::exception_ptr> outcome)
{
    // A non-null exception is rethrown, so the screen's co_await sees the same failure. A null one
    // yields a fixed user.
    const std::exception_ptr error = co_await outcome;
    if (error)
        std::rethrow_exception(error);
    AuthUser user;
    user.uid = QStringLiteral("uid-1");
    user.email = QStringLiteral("ada@example.org");
    co_return user;
}

// Like settleUser for operations that return nothing.
QCoro::Task<void> settle(AsyncResult<std::exception_ptr> outcome)
{
    const std::exception_ptr error = co_await outcome;
    if (error)
        std::rethrow_exception(error);
}

} // namespace

FakeAccount::~FakeAccount()
{
    // Resolves each recorded call with success, including calls the test has already settled.
    for (const Call& call : calls_)
        call.outcome.resolve(nullptr);
}

AccountActions FakeAccount::actions()
{
    AccountActions actions;
    // Every lambda captures this, so the FakeAccount must outlive any AccountActions it has handed
    // out.
    actions.signInWithEmail = [this](QString email, QString password) {
        return settleUser(record(QStringLiteral("signInWithEmail"), {email, password}));
    };
    actions.registerWithEmail = [this](QString name, QString email, QString password) {
        return settleUser(record(QStringLiteral("registerWithEmail"), {name, email, password}));
    };
    actions.signInWithGoogle = [this] { return settleUser(record(QStringLiteral("signInWithGoogle"), {})); };
    // As the product's: the waiting Google sign-ins end with the closed attempt's failure.
    actions.cancelGoogleSignIn = [this] {
        // The cancel is recorded like any other call and succeeds at once. Each recorded
        // signInWithGoogle call's outcome is then resolved with an AppException.
        record(QStringLiteral("cancelGoogleSignIn"), {}).resolve(nullptr);
        // std::as_const keeps the range-for from detaching the implicitly shared QList.
        for (const Call& call : std::as_const(calls_))
            if (call.operation == QLatin1String("signInWithGoogle"))
                call.outcome.resolve(std::make_exception_ptr(
                    AppException(QStringLiteral("Server đóng trước khi nhận được token."))));
    };
    actions.resetPassword = [this](QString email) {
        return settle(record(QStringLiteral("resetPassword"), {email}));
    };
    return actions;
}

QStringList FakeAccount::operations() const
{
    QStringList names;
    for (const Call& call : calls_)
        names.append(call.operation);
    return names;
}

void FakeAccount::succeed(int index)
{
    // The index counts calls in the order they were recorded, as calls() and operations() list
    // them.
    calls_[index].outcome.resolve(nullptr);
}

AsyncResult<std::exception_ptr> FakeAccount::record(const QString& operation, QStringList arguments)
{
    // Each call is appended before its outcome is returned. That stored outcome is the one that
    // succeed, fail and the destructor later resolve by index.
    calls_.append({operation, std::move(arguments), AsyncResult<std::exception_ptr>()});
    return calls_.last().outcome;
}

} // namespace velantis::test

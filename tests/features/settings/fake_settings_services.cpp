/*
 * Records every service call through one coroutine that logs the call, parks on an AsyncResult
 * while the call's name is held, and then throws the failure stored under that name, if any. The
 * typed methods wrap that coroutine and return copies of the public fields. services() binds
 * everything into a SettingsServices value whose lambdas capture this, so the fake must outlive
 * anything that keeps them.
 */
#include "features/settings/fake_settings_services.h"

namespace velantis::test {

// Resolves every parked call so that no awaiting coroutine is left suspended when the fake goes
// away.
FakeSettingsServices::~FakeSettingsServices()
{
    for (const QList<AsyncResult<bool>>& results : std::as_const(waiting_))
        for (const AsyncResult<bool>& result : results)
            result.resolve(true);
}

// Unholds first so that later calls complete at once, then resumes the calls parked under the name
// in the order they arrived.
void FakeSettingsServices::release(const QString& name)
{
    held_.remove(name);
    // take removes the list before resolving, so a resumed call that waits again under the same
    // name starts a new list.
    const QList<AsyncResult<bool>> results = waiting_.take(name);
    for (const AsyncResult<bool>& result : results)
        result.resolve(true);
}

QCoro::Task<void> FakeSettingsServices::call(QString name, QString argument)
{
    calls.append(argument.isNull() ? name : name + QLatin1Char('(') + argument + QLatin1Char(')'));
    if (held_.contains(name)) {
        AsyncResult<bool> result;
        waiting_[name].append(result);
        co_await result;
    }
    // The lookup comes after any hold, so a failure set while a call waits still applies; value()
    // gives an empty pointer for names without a failure.
    if (const std::exception_ptr failure = failures.value(name))
        std::rethrow_exception(failure);
}

// Copies: a member given to co_return may be moved from.
QCoro::Task<std::optional<QVariantMap>> FakeSettingsServices::getUserProfile()
{
    co_await call(QStringLiteral("getUserProfile"));
    co_return std::optional<QVariantMap>(profile);
}

QCoro::Task<QList<QVariantMap>> FakeSettingsServices::listVideos()
{
    co_await call(QStringLiteral("listVideos"));
    co_return QList<QVariantMap>(videos);
}

QCoro::Task<QString> FakeSettingsServices::getCurrentVersion()
{
    co_await call(QStringLiteral("getCurrentVersion"));
    co_return QString(version);
}

QCoro::Task<std::optional<QVariantMap>> FakeSettingsServices::checkForUpdate()
{
    co_await call(QStringLiteral("checkForUpdate"));
    co_return std::optional<QVariantMap>(update);
}

QCoro::Task<VoucherOutcome> FakeSettingsServices::redeemVoucher(QString code)
{
    co_await call(QStringLiteral("redeemVoucher"), code);
    co_return voucherOutcome;
}

SettingsServices FakeSettingsServices::services()
{
    SettingsServices services;
    // Reads user on every call, so a test can change it after taking services().
    services.currentUser = [this] { return user; };
    services.getUserProfile = [this] { return getUserProfile(); };
    services.listVideos = [this] { return listVideos(); };
    services.getCurrentVersion = [this] { return getCurrentVersion(); };
    services.checkForUpdate = [this] { return checkForUpdate(); };
    services.showUpToDateSnack = [this](QWidget*) { calls.append(QStringLiteral("showUpToDateSnack")); };
    services.showUpdateDialog = [this](QWidget*, QVariantMap info) {
        calls.append(QStringLiteral("showUpdateDialog"));
        shownUpdate = info;
    };
    services.updateDisplayName = [this](QString name) {
        return call(QStringLiteral("updateDisplayName"), name);
    };
    services.redeemVoucher = [this](QString code) { return redeemVoucher(std::move(code)); };
    services.reauthenticate = [this](QString email, QString password) {
        return call(QStringLiteral("reauthenticate"), email + QLatin1Char(',') + password);
    };
    services.updatePassword = [this](QString password) {
        return call(QStringLiteral("updatePassword"), password);
    };
    services.sendEmailVerification = [this] { return call(QStringLiteral("sendEmailVerification")); };
    services.signInWithGoogle = [this] { return call(QStringLiteral("signInWithGoogle")); };
    services.deleteAccount = [this] { return call(QStringLiteral("deleteAccount")); };
    return services;
}

} // namespace velantis::test

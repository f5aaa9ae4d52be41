#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include <exception>

#include "features/settings/settings_services.h"
#include "ui/async_result.h"

namespace velantis::test {

// Settings services whose calls are recorded in order ("getUserProfile", "updateDisplayName(Ada)",
// "showUpToDateSnack", ...). A call completes at once unless its name is held (then on release()),
// and fails with the exception in `failures` under its name. Keep it alive longer than the screens
// it serves; calls still held when it goes complete.
class FakeSettingsServices {
public:
    FakeSettingsServices() = default;
    ~FakeSettingsServices();
    FakeSettingsServices(const FakeSettingsServices&) = delete;
    FakeSettingsServices& operator=(const FakeSettingsServices&) = delete;

    SettingsServices services();

    void hold(const QString& name) { held_.insert(name); }
    void release(const QString& name);

    QStringList calls;
    QMap<QString, std::exception_ptr> failures;
    std::optional<AuthUser> user;
    std::optional<QVariantMap> profile;
    QList<QVariantMap> videos;
    QString version = QStringLiteral("2.0.7");
    std::optional<QVariantMap> update;
    VoucherOutcome voucherOutcome;
    QVariantMap shownUpdate;

private:
    QCoro::Task<void> call(QString name, QString argument = {});
    QCoro::Task<std::optional<QVariantMap>> getUserProfile();
    QCoro::Task<QList<QVariantMap>> listVideos();
    QCoro::Task<QString> getCurrentVersion();
    QCoro::Task<std::optional<QVariantMap>> checkForUpdate();
    QCoro::Task<VoucherOutcome> redeemVoucher(QString code);

    QSet<QString> held_;
    QMap<QString, QList<AsyncResult<bool>>> waiting_;
};

} // namespace velantis::test

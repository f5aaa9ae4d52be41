#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include <deque>
#include <exception>

#include "features/dashboard/dashboard_services.h"
#include "ui/async_result.h"

namespace velantis::test {

// Dashboard services whose calls are recorded in order ("loadGallery", "loadSettings(uid)",
// "loadSettings()", "initUser", ...). A call completes at once unless its name is held (then when
// release() is called), and fails when its name is in `failing`. Keep it alive longer than the
// dashboards it serves; calls still held when it goes complete.
class FakeDashboardServices {
public:
    FakeDashboardServices() = default;
    ~FakeDashboardServices();
    FakeDashboardServices(const FakeDashboardServices&) = delete;
    FakeDashboardServices& operator=(const FakeDashboardServices&) = delete;

    DashboardServices services();

    void hold(const QString& name) { held_.insert(name); }
    void release(const QString& name);

    QStringList calls;
    QSet<QString> failing;
    DashboardServices::Defaults defaults{QStringLiteral("maychaybo"), QStringLiteral("model_1"),
                                         QStringLiteral("1080p"), true};
    std::optional<QString> userId = QStringLiteral("user-1");
    int credits = 0;
    QList<QVariantMap> notifications;
    int unreadCount = 0;
    // What the picker answers, in order; an empty queue answers "cancelled". An exception_ptr fails the pick.
    std::deque<std::variant<std::optional<FileDialogs::PickedFile>, std::exception_ptr>> picks;
    // The dance tool's services as given to it; openFile answers through FileDialogs::instance().
    DanceTool::Services dance;

private:
    QCoro::Task<void> call(QString name);
    QCoro::Task<std::optional<FileDialogs::PickedFile>> pick();

    QSet<QString> held_;
    QMap<QString, QList<AsyncResult<bool>>> waiting_;
};

} // namespace velantis::test
